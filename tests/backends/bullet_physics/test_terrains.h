// Terrains the physics tests walk on, built from a height function sampled on the grid.
#pragma once

#include <cmath>
#include <functional>

#include "platform/physics.h"

namespace tp::test {

inline TerrainDesc sampledTerrain(int width, int depth, float spacing, const Vec3& origin,
                                  const std::function<float(float x, float z)>& height) {
    TerrainDesc desc;
    desc.width = width;
    desc.depth = depth;
    desc.spacing = spacing;
    desc.origin = origin;
    desc.heights.resize(static_cast<std::size_t>(width) * depth);
    for (int iz = 0; iz < depth; ++iz) {
        for (int ix = 0; ix < width; ++ix) {
            desc.heights[static_cast<std::size_t>(iz) * width + ix] =
                height(ix * spacing, iz * spacing);
        }
    }
    desc.info.tag = "Ground";
    desc.info.userData = 900;
    return desc;
}

inline TerrainDesc flatTerrain(float size = 40.0f) {
    return sampledTerrain(static_cast<int>(size) + 1, static_cast<int>(size) + 1, 1.0f, Vec3(0.0f),
                          [](float, float) { return 0.0f; });
}

// Along x, with 1 m cells: flat to x = 10, a 20° ramp up to x = 20, a plateau to x = 35, a 60°
// cliff up to x = 40 and a high plateau beyond. The height does not change along z.
inline constexpr float kRampStart = 10.0f;
inline constexpr float kRampEnd = 20.0f;
inline constexpr float kCliffStart = 35.0f;
inline constexpr float kCliffEnd = 40.0f;

inline float slopeProfile(float x) {
    const float ramp = std::tan(20.0f * 3.14159265f / 180.0f);
    const float cliff = std::tan(60.0f * 3.14159265f / 180.0f);
    const float plateau = (kRampEnd - kRampStart) * ramp;
    if (x <= kRampStart) return 0.0f;
    if (x <= kRampEnd) return (x - kRampStart) * ramp;
    if (x <= kCliffStart) return plateau;
    if (x <= kCliffEnd) return plateau + (x - kCliffStart) * cliff;
    return plateau + (kCliffEnd - kCliffStart) * cliff;
}

inline TerrainDesc slopeTerrain() {
    return sampledTerrain(61, 21, 1.0f, Vec3(0.0f), [](float x, float) { return slopeProfile(x); });
}

// Rolling hills with no two cells alike, placed away from the world origin.
inline TerrainDesc bumpyTerrain() {
    return sampledTerrain(33, 25, 0.75f, Vec3(-7.0f, 2.5f, 3.0f), [](float x, float z) {
        return 1.5f * std::sin(0.9f * x + 0.3f) * std::cos(0.7f * z) +
               0.4f * std::sin(2.3f * z + x) + 0.05f * x;
    });
}

}  // namespace tp::test
