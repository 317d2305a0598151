// Small levels for the navigation tests, each built in one line: flat ground with a box on it,
// a long wall, an island in a moat of deep water, a tilted plane.
#pragma once

#include <cmath>
#include <functional>

#include "platform/navigation.h"

namespace navtest {

using tp::NavBox;
using tp::NavBuildInput;
using tp::Vec3;

// samples x samples flat ground at height 0, centred on the world origin.
inline tp::NavTerrain flatTerrain(int samples, float spacing = 1.f) {
    tp::NavTerrain t;
    t.width = t.depth = samples;
    t.spacing = spacing;
    const float half = static_cast<float>(samples - 1) * spacing / 2;
    t.origin = Vec3(-half, 0, -half);
    t.heights.assign(static_cast<std::size_t>(samples * samples), 0.f);
    return t;
}

inline NavBox box(Vec3 center, Vec3 half, float yawDegrees = 0) {
    NavBox b;
    b.center = center;
    b.halfExtents = half;
    b.rotation = glm::angleAxis(glm::radians(yawDegrees), tp::kUp);
    return b;
}

// 40 x 40 m of flat ground with a 6 x 6 m block, 2 m tall, in the middle.
inline NavBuildInput boxScene() {
    NavBuildInput in;
    in.terrain = flatTerrain(41);
    in.obstacles.push_back(box({0, 1, 0}, {3, 1, 3}));
    return in;
}

// 80 x 80 m with a wall 60 m long and 3 m high across the middle along x (z from -0.5 to 0.5).
inline NavBuildInput wallScene() {
    NavBuildInput in;
    in.terrain = flatTerrain(81);
    in.obstacles.push_back(box({0, 1.5f, 0}, {30, 1.5f, 0.5f}));
    return in;
}

// 60 x 60 m with a 10 x 10 m island in the middle, ringed by 5 m of deep water (|x|, |z| from
// 5 to 10 m).
inline NavBuildInput islandScene() {
    NavBuildInput in;
    in.terrain = flatTerrain(61);
    in.unwalkableAreas = {box({0, 0, 7.5f}, {10, 1, 2.5f}), box({0, 0, -7.5f}, {10, 1, 2.5f}),
                          box({7.5f, 0, 0}, {2.5f, 1, 5}), box({-7.5f, 0, 0}, {2.5f, 1, 5})};
    return in;
}

// 30 x 30 m of ground rising along +x at the given angle.
inline NavBuildInput slopeScene(float degrees) {
    NavBuildInput in;
    in.terrain = flatTerrain(31);
    const float rise = std::tan(glm::radians(degrees));
    for (int z = 0; z < 31; ++z) {
        for (int x = 0; x < 31; ++x)
            in.terrain.heights[static_cast<std::size_t>(z * 31 + x)] = rise * x;
    }
    return in;
}

// Runs the world for `seconds` at a fixed step; `each` (if given) runs before every update and
// may stop the run early by returning false.
inline int run(tp::NavigationWorld& world, float seconds, const std::function<bool()>& each = {},
               float dt = 1.f / 60.f) {
    const int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) {
        if (each && !each()) return i;
        world.update(dt);
    }
    return frames;
}

// True when the ground point p lies strictly inside the footprint of an axis-aligned box.
inline bool insideFootprint(const Vec3& p, const NavBox& b, float margin = 0) {
    return std::abs(p.x - b.center.x) < b.halfExtents.x - margin &&
           std::abs(p.z - b.center.z) < b.halfExtents.z - margin;
}

}  // namespace navtest
