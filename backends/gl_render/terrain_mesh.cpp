/*
 * Turns a grid of height samples into one indexed triangle mesh. Vertices are laid down first, row
 * by row along x, and the indices then refer to them by that same order, so neighbouring patches
 * share the vertices on their common border. Cells are walked patch by patch, which makes each
 * patch one unbroken run of the index list with its own bounding box.
 */
#include "backends/gl_render/terrain_mesh.h"

#include <algorithm>
#include <cassert>

namespace tp {

TerrainMeshData buildTerrainMesh(int width, int depth, float spacing, const Vec3& origin,
                                 std::span<const float> heights, int patchCells) {
    assert(width >= 2 && depth >= 2 && patchCells >= 1);
    assert(heights.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(depth));
    TerrainMeshData mesh;
    // Clamping lets the normal code ask for neighbours outside the grid: at ix = 0 the left
    // neighbour is sample 0 itself.
    const auto at = [&](int ix, int iz) {
        ix = std::clamp(ix, 0, width - 1);
        iz = std::clamp(iz, 0, depth - 1);
        return heights[static_cast<std::size_t>(iz) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(ix)];
    };
    // Must match the order in which the vertices are pushed below: x runs fastest, then z.
    const auto index = [width](int ix, int iz) {
        return static_cast<std::uint32_t>(iz) * static_cast<std::uint32_t>(width) +
               static_cast<std::uint32_t>(ix);
    };

    mesh.vertices.reserve(heights.size());
    mesh.minHeight = mesh.maxHeight = origin.y + heights[0];
    for (int iz = 0; iz < depth; ++iz) {
        for (int ix = 0; ix < width; ++ix) {
            const float y = origin.y + at(ix, iz);
            mesh.minHeight = std::min(mesh.minHeight, y);
            mesh.maxHeight = std::max(mesh.maxHeight, y);
            // Central differences (one-sided at the edges, where the clamped neighbour is the
            // sample itself), so a plane of any tilt gets its exact normal.
            const float run = spacing * static_cast<float>((ix > 0 && ix < width - 1) ? 2 : 1);
            const float runZ = spacing * static_cast<float>((iz > 0 && iz < depth - 1) ? 2 : 1);
            // Slope along x in metres per metre. With samples 2 m apart and neighbours differing
            // by 2 m, an inner sample gives 2 / 4 = 0.5.
            const float dx = (at(ix + 1, iz) - at(ix - 1, iz)) / run;
            const float dz = (at(ix, iz + 1) - at(ix, iz - 1)) / runZ;
            mesh.vertices.push_back({{origin.x + static_cast<float>(ix) * spacing, y,
                                      origin.z + static_cast<float>(iz) * spacing},
                                     glm::normalize(Vec3(-dx, 1.0f, -dz))});
        }
    }

    const int cellsX = width - 1;
    const int cellsZ = depth - 1;
    mesh.indices.reserve(static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsZ) * 6);
    for (int pz = 0; pz < cellsZ; pz += patchCells) {
        for (int px = 0; px < cellsX; px += patchCells) {
            TerrainPatch patch;
            patch.firstIndex = static_cast<std::uint32_t>(mesh.indices.size());
            // An inside-out box, so the first vertex replaces both corners. A patch holds at least
            // one cell, so this start value does not survive.
            patch.boundsMin = Vec3(1e30f);
            patch.boundsMax = Vec3(-1e30f);
            // The last patch of a row may be narrower: 100 cells in patches of 32 start at 0, 32,
            // 64 and 96, and the last covers 4.
            const int endX = std::min(px + patchCells, cellsX);
            const int endZ = std::min(pz + patchCells, cellsZ);
            for (int iz = pz; iz < endZ; ++iz) {
                for (int ix = px; ix < endX; ++ix) {
                    const std::uint32_t a = index(ix, iz);
                    const std::uint32_t b = index(ix + 1, iz);
                    const std::uint32_t c = index(ix, iz + 1);
                    const std::uint32_t d = index(ix + 1, iz + 1);
                    // Split along c-b, the physics world's diagonal; both wound so that
                    // cross(second - first, third - first) points up (+y).
                    mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
                }
            }
            // Samples run to endX and endZ inclusive, because n cells have n + 1 samples per side.
            // Leaving out the last row or column would cut the far edge triangles out of the box.
            for (int iz = pz; iz <= endZ; ++iz) {
                for (int ix = px; ix <= endX; ++ix) {
                    const Vec3& p = mesh.vertices[index(ix, iz)].position;
                    patch.boundsMin = glm::min(patch.boundsMin, p);
                    patch.boundsMax = glm::max(patch.boundsMax, p);
                }
            }
            patch.indexCount = static_cast<std::uint32_t>(mesh.indices.size()) - patch.firstIndex;
            mesh.patches.push_back(patch);
        }
    }
    return mesh;
}

}  // namespace tp
