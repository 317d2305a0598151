// The terrain's triangle mesh, built on the CPU from a Terrain's heightfield: one vertex per
// sample with a normal from the neighbouring samples, two triangles per cell split along the
// same diagonal the physics world collides with (from sample (ix, iz + 1) to (ix + 1, iz)), and
// the index list ordered in square patches so the renderer can cull and draw them one by one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math.h"

namespace tp {

struct TerrainVertex {
    Vec3 position;  // world metres
    Vec3 normal;    // unit length, pointing up
};

// One patch of cells: a run of the index list and the box holding its triangles.
struct TerrainPatch {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};
};

struct TerrainMeshData {
    std::vector<TerrainVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles; cross(b - a, c - a) points up
    std::vector<TerrainPatch> patches;
    float minHeight = 0;  // world y of the lowest and highest sample
    float maxHeight = 0;
};

// width x depth samples (each at least 2) spaced metres apart from origin, heights above
// origin.y row-major along x (exactly width * depth of them). patchCells is the side of a patch
// in cells (at least 1). Cost: linear in the samples; about a millisecond for 257 x 257.
TerrainMeshData buildTerrainMesh(int width, int depth, float spacing, const Vec3& origin,
                                 std::span<const float> heights, int patchCells = 32);

}  // namespace tp
