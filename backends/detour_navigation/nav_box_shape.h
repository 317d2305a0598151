// The geometry of one navigation box (obstacle or unwalkable area) as the Recast build uses it:
// its world bounds, its outline seen from above, and its faces as triangles.
#pragma once

#include <array>
#include <vector>

#include "platform/navigation.h"

namespace tp {

struct NavBoxShape {
    Vec3 min{0, 0, 0};  // world-space bounds of the eight corners
    Vec3 max{0, 0, 0};
    // Convex outline of the corners projected onto the ground plane, as (x, y, z) triples with
    // y = min.y, in order around the outline. Fewer than three points when the
    // box is flat seen from above.
    std::vector<float> outline;
    // The twelve faces, three corners of three floats each. Winding does not matter: the build
    // gives these faces no walkable area.
    std::array<float, 12 * 9> triangles{};
};

NavBoxShape shapeOfBox(const NavBox& box);

}  // namespace tp
