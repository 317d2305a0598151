// Path queries: detours around obstacles, path distance against straight distance, partial
// paths to unreachable ground, and queries that find no mesh.
#include <gtest/gtest.h>

#include "backends/detour_navigation/detour_navigation.h"
#include "tests/backends/detour_navigation/nav_scenes.h"

namespace {

using namespace navtest;
using tp::DetourNavigation;
using tp::NavPath;
using tp::Vec3;

// Whether any point of the path's segments (sampled every 5 cm) lies inside the footprint.
bool crosses(const NavPath& path, const NavBox& b) {
    for (std::size_t i = 1; i < path.corners.size(); ++i) {
        const Vec3 a = path.corners[i - 1], c = path.corners[i];
        const int samples = static_cast<int>(glm::distance(a, c) / 0.05f) + 1;
        for (int s = 0; s <= samples; ++s) {
            if (insideFootprint(glm::mix(a, c, static_cast<float>(s) / samples), b)) return true;
        }
    }
    return false;
}

TEST(NavQuery, PathGoesAroundTheBlockAndIsLongerThanTheStraightLine) {
    const tp::NavBuildInput in = boxScene();
    DetourNavigation nav;
    ASSERT_TRUE(nav.build(in));
    const Vec3 from{-10, 0, 0}, to{10, 0, 0};
    const NavPath path = nav.findPath(from, to);
    ASSERT_GE(path.corners.size(), 3u);  // start, at least one corner of the block, end
    EXPECT_TRUE(path.complete);
    EXPECT_NEAR(path.corners.front().x, -10, 1e-3);
    EXPECT_NEAR(path.corners.back().x, 10, 1e-3);
    EXPECT_FALSE(crosses(path, in.obstacles[0]));
    // Around a 6 m block from its middle: at least 2 * sqrt(7^2 + 3.5^2) = 15.7 m of the 20
    // become more than 15.7 + 6 (the side) = 21.9 m in all.
    EXPECT_GT(path.length(), 21.5f);
    EXPECT_LT(path.length(), 24.f);
    const auto distance = nav.pathDistance(from, to);
    ASSERT_TRUE(distance.has_value());
    EXPECT_FLOAT_EQ(*distance, path.length());
}

TEST(NavQuery, PathDistanceBehindAWallFarExceedsTheStraightDistance) {
    // 20 m apart in a straight line, but the wall sends the path 30 m round its end: what a
    // pursuer must judge by, not the straight line.
    DetourNavigation nav;
    ASSERT_TRUE(nav.build(wallScene()));
    const Vec3 a{0, 0, -10}, b{0, 0, 10};
    const auto distance = nav.pathDistance(a, b);
    ASSERT_TRUE(distance.has_value());
    EXPECT_FLOAT_EQ(glm::distance(a, b), 20.f);
    EXPECT_GT(*distance, 50.f);
    EXPECT_NEAR(*distance, 2 * std::sqrt(30.5f * 30.5f + 10.f * 10.f), 2.f);
    // On the same side of the wall the two distances agree.
    EXPECT_NEAR(*nav.pathDistance({-10, 0, -10}, {10, 0, -10}), 20.f, 0.05f);
}

TEST(NavQuery, UnreachableTargetGivesAPartialPathToTheNearestShore) {
    DetourNavigation nav;
    ASSERT_TRUE(nav.build(islandScene()));
    const NavPath path = nav.findPath({-20, 0, 0}, {0, 0, 0});
    ASSERT_FALSE(path.corners.empty());
    EXPECT_FALSE(path.complete);
    // The shore nearest the island's centre is the moat's outer edge at x = -10, less the agent
    // radius.
    EXPECT_NEAR(path.corners.back().x, -10.5f, 0.4f);
    EXPECT_NEAR(path.corners.back().z, 0.f, 0.6f);
    EXPECT_FALSE(nav.pathDistance({-20, 0, 0}, {0, 0, 0}).has_value());
    // On the island itself the centre is reachable.
    EXPECT_TRUE(nav.findPath({2, 0, 2}, {0, 0, 0}).complete);
}

TEST(NavQuery, QueriesWithoutMeshNearbyFindNothing) {
    DetourNavigation nav;
    EXPECT_FALSE(nav.nearestPoint({0, 0, 0}, {5, 5, 5}).has_value());
    EXPECT_TRUE(nav.findPath({0, 0, 0}, {1, 0, 1}).corners.empty());
    EXPECT_FALSE(nav.pathDistance({0, 0, 0}, {1, 0, 1}).has_value());

    ASSERT_TRUE(nav.build(boxScene()));
    EXPECT_TRUE(nav.findPath({100, 0, 100}, {0, 0, 10}).corners.empty());  // start off the mesh
    EXPECT_TRUE(nav.findPath({0, 0, 10}, {100, 0, 100}).corners.empty());  // end off the mesh
    EXPECT_FALSE(nav.nearestPoint({NAN, 0, 0}, {1, 1, 1}).has_value());

    // Wider query extents reach a destination further off the mesh.
    nav.setQueryExtents({30, 10, 30});
    EXPECT_FALSE(nav.findPath({0, 0, 10}, {40, 0, 10}).corners.empty());
    nav.setQueryExtents({-1, 0, 0});  // refused, logged once
    EXPECT_EQ(nav.queryExtents(), Vec3(30, 10, 30));
}

}  // namespace
