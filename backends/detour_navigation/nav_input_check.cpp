/*
 * Tests a navmesh build input field by field and returns an error for the first value that fails,
 * or an empty result when all pass. Terrain comes first, then the settings, then both box lists
 * through one shared helper. The order matters: the sample count is settled before heights are
 * indexed, and cell height before agent height is measured against it.
 */
#include "backends/detour_navigation/nav_input_check.h"

#include <cmath>
#include <string>

namespace tp {

namespace {

// Infinity fails here too, although the messages built on it say "not a number".
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string text(float value) {
    return std::to_string(value);
}

// `what` and the zero-based index name the box in the message, such as "obstacle 3".
Result<void> checkBoxes(const std::vector<NavBox>& boxes, const char* what) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const NavBox& box = boxes[i];
        const std::string name = std::string(what) + " " + std::to_string(i);
        if (!finite(box.center) || !finite(box.halfExtents)) {
            return makeError("Navigation " + name +
                             " has a position or size that is not a number.");
        }
        // Needs the finite test above, since NaN < 0 is false and would pass. Zero is allowed, so
        // a box may be flat.
        if (box.halfExtents.x < 0 || box.halfExtents.y < 0 || box.halfExtents.z < 0) {
            return makeError("Navigation " + name + " has a negative half size.");
        }
        // One length covers all four components: a NaN or infinity in any of them makes it
        // non-finite. The quaternion need not be of unit length.
        const float norm =
            glm::length(Vec4(box.rotation.x, box.rotation.y, box.rotation.z, box.rotation.w));
        if (!std::isfinite(norm) || norm < 1e-6f) {
            return makeError("Navigation " + name +
                             " has no valid rotation (zero or not a number).");
        }
    }
    return {};
}

}  // namespace

Result<void> checkNavInput(const NavBuildInput& input) {
    const NavTerrain& t = input.terrain;
    if (t.width < 2 || t.depth < 2) {
        return makeError("Navigation terrain must have at least 2 x 2 samples, not " +
                         std::to_string(t.width) + " x " + std::to_string(t.depth) + ".");
    }
    // Widened before multiplying, so that a large grid's product is not computed in a narrower
    // type.
    const std::size_t samples =
        static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.depth);
    if (t.heights.size() != samples) {
        return makeError("Navigation terrain has " + std::to_string(t.heights.size()) +
                         " heights but " + std::to_string(t.width) + " x " +
                         std::to_string(t.depth) + " samples need " + std::to_string(samples) +
                         ".");
    }
    // Conditions of the form !(x > 0) also catch NaN, which x <= 0 would let through; isfinite
    // then rejects infinity.
    if (!(t.spacing > 0) || !std::isfinite(t.spacing)) {
        return makeError("Navigation terrain spacing must be a positive number, not " +
                         text(t.spacing) + ".");
    }
    if (!finite(t.origin)) return makeError("Navigation terrain origin is not a number.");
    // Heights run along x first, then z: with width 5, index 13 is reported as x 3, z 2.
    for (std::size_t i = 0; i < samples; ++i) {
        if (!std::isfinite(t.heights[i])) {
            return makeError("Navigation terrain height at x " + std::to_string(i % t.width) +
                             ", z " + std::to_string(i / t.width) + " is not a number.");
        }
    }

    const NavBuildSettings& s = input.settings;
    if (!(s.cellSize > 0) || !std::isfinite(s.cellSize) || !(s.cellHeight > 0) ||
        !std::isfinite(s.cellHeight)) {
        return makeError("Navigation cell size and cell height must be positive numbers, not " +
                         text(s.cellSize) + " and " + text(s.cellHeight) + ".");
    }
    if (!(s.agentRadius >= 0) || !std::isfinite(s.agentRadius)) {
        return makeError("Navigation agent radius must be zero or more, not " +
                         text(s.agentRadius) + ".");
    }
    // With a cell height of 0.2 the agent must be at least about 0.6 high.
    if (!(s.agentHeight >= 3 * s.cellHeight) || !std::isfinite(s.agentHeight)) {
        return makeError("Navigation agent height must be at least three cell heights (" +
                         text(3 * s.cellHeight) + "), not " + text(s.agentHeight) + ".");
    }
    if (!(s.maxClimb >= 0) || !std::isfinite(s.maxClimb)) {
        return makeError("Navigation max climb must be zero or more, not " + text(s.maxClimb) +
                         ".");
    }
    // Both limits are exclusive and finite, so NaN and infinity fail without a separate isfinite
    // test.
    if (!(s.maxSlopeDegrees > 0 && s.maxSlopeDegrees < 90)) {
        return makeError("Navigation max slope must lie between 0 and 90 degrees, not " +
                         text(s.maxSlopeDegrees) + ".");
    }
    if (!(s.tileSize >= 0) || !std::isfinite(s.tileSize)) {
        return makeError("Navigation tile size must be zero (one tile) or positive, not " +
                         text(s.tileSize) + ".");
    }
    if (s.threads < 0) {
        return makeError("Navigation build threads must be zero (automatic) or positive, not " +
                         std::to_string(s.threads) + ".");
    }
    // Unwalkable areas are looked at only once every obstacle has passed.
    if (auto r = checkBoxes(input.obstacles, "obstacle"); !r) return r;
    return checkBoxes(input.unwalkableAreas, "unwalkable area");
}

}  // namespace tp
