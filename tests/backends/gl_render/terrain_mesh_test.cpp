/*
 * Builds terrain meshes from grids of heights and checks them against values worked out by hand
 * and against the physics terrain. Small synthetic grids pin down normals, height range, patch
 * index ranges, patch bounds and triangle winding. The last test loads a Terrain from scene text,
 * feeds its heights to buildTerrainMesh and compares the height over a point with what
 * sampleHeight reports there. The tests share no state; heights are passed row by row along z,
 * with x running fastest.
 */
#include "backends/gl_render/terrain_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/physics/register_physics.h"
#include "engine/physics/terrain.h"
#include "engine/world.h"
#include "tests/support/scene_loading.h"

namespace tp {
namespace {

// Sample (ix, iz) lands at heights[iz * width + ix], the order buildTerrainMesh is given. The
// constant 3 keeps the plane off zero, so a mesh that ignored the heights or the origin would show
// up in the position checks.
std::vector<float> plane(int width, int depth, float spacing, float slopeX, float slopeZ) {
    std::vector<float> heights;
    for (int iz = 0; iz < depth; ++iz)
        for (int ix = 0; ix < width; ++ix)
            heights.push_back(slopeX * ix * spacing + slopeZ * iz * spacing + 3.0f);
    return heights;
}

TEST(TerrainMesh, TiltedPlaneHasItsExactNormalEverywhere) {
    const std::vector<float> heights = plane(9, 7, 2.0f, 0.5f, -0.25f);
    const TerrainMeshData mesh = buildTerrainMesh(9, 7, 2.0f, {10, 1, -5}, heights, 4);
    // A surface y = sx * x + sz * z has the normal (-sx, 1, -sz), here (-0.5, 1, 0.25) before
    // normalising. Border samples lack a neighbour on one side and must still give this value.
    const Vec3 expected = glm::normalize(Vec3(-0.5f, 1.0f, 0.25f));
    // 9 * 7 samples give 63 vertices: patches share the vertices on their seams instead of copying
    // them.
    ASSERT_EQ(mesh.vertices.size(), 63u);
    for (const TerrainVertex& v : mesh.vertices) {
        EXPECT_NEAR(v.normal.x, expected.x, 1e-5f);
        EXPECT_NEAR(v.normal.y, expected.y, 1e-5f);
        EXPECT_NEAR(v.normal.z, expected.z, 1e-5f);
    }
    EXPECT_EQ(mesh.vertices[0].position, Vec3(10, 4, -5));
    // Lowest at the last row: 6 steps of 2 m make z = 12, so 1 + 3 - 3 = 1. The highest is at the
    // last column, x = 16, giving 1 + 3 + 8 = 12. Both include the origin's height.
    EXPECT_FLOAT_EQ(mesh.minHeight, 1 + 3 - 0.25f * 12);
    EXPECT_FLOAT_EQ(mesh.maxHeight, 1 + 3 + 0.5f * 16);
}

TEST(TerrainMesh, PatchesCoverEveryCellOnceAndBoundTheirTriangles) {
    // Sizes that do not divide into whole patches, so the edge patches are partial.
    constexpr int kWidth = 70, kDepth = 45, kPatch = 16;
    std::vector<float> heights;
    // Neighbours in a row differ by 4 or 7, so the surface is bumpy and the patch bounds have a
    // real vertical extent to get wrong.
    for (int i = 0; i < kWidth * kDepth; ++i)
        heights.push_back(static_cast<float>((i * 37) % 11));
    const TerrainMeshData mesh = buildTerrainMesh(kWidth, kDepth, 1.5f, {0, 0, 0}, heights, kPatch);

    ASSERT_EQ(mesh.indices.size(), static_cast<std::size_t>((kWidth - 1) * (kDepth - 1) * 6));
    // 69 x 44 cells in patches of 16: five across, the last 5 cells wide, and three down, the last
    // 12 cells deep.
    ASSERT_EQ(mesh.patches.size(), 5u * 3u);
    std::uint32_t next = 0;
    for (const TerrainPatch& patch : mesh.patches) {
        // Each range must start where the previous one ended; with the total checked after the
        // loop, that rules out gaps and overlaps.
        ASSERT_EQ(patch.firstIndex, next);
        next += patch.indexCount;
        for (std::uint32_t i = patch.firstIndex; i < patch.firstIndex + patch.indexCount; ++i) {
            const Vec3& p = mesh.vertices[mesh.indices[i]].position;
            ASSERT_TRUE(glm::all(glm::greaterThanEqual(p, patch.boundsMin)));
            ASSERT_TRUE(glm::all(glm::lessThanEqual(p, patch.boundsMax)));
        }
    }
    EXPECT_EQ(next, mesh.indices.size());

    // Every cell's two triangles appear once and face up; a triangle's cell is named by the
    // lowest column and row among its samples.
    std::vector<int> trianglesOfCell(static_cast<std::size_t>(kWidth * kDepth), 0);
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        const Vec3 pa = mesh.vertices[a].position, pb = mesh.vertices[b].position,
                   pc = mesh.vertices[c].position;
        EXPECT_GT(glm::cross(pb - pa, pc - pa).y, 0.0f);
        // A vertex index is row * 70 + column. The cell at column 3, row 2 has corners 143, 144,
        // 213 and 214; any three of them include the left column and the first row, so both
        // triangles give (3, 2) whichever diagonal splits the cell.
        const std::uint32_t column = std::min({a % kWidth, b % kWidth, c % kWidth});
        const std::uint32_t row = std::min({a / kWidth, b / kWidth, c / kWidth});
        ++trianglesOfCell[row * kWidth + column];
    }
    for (int iz = 0; iz < kDepth; ++iz)
        for (int ix = 0; ix < kWidth; ++ix) {
            // Samples in the last column or row start no cell, so their count must stay 0.
            const bool cell = ix < kWidth - 1 && iz < kDepth - 1;
            ASSERT_EQ(trianglesOfCell[static_cast<std::size_t>(iz * kWidth + ix)], cell ? 2 : 0)
                << ix << ", " << iz;
        }
}

// The height of the mesh's triangle over (x, z), found by searching every triangle.
std::optional<float> meshHeight(const TerrainMeshData& mesh, float x, float z) {
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const Vec3 a = mesh.vertices[mesh.indices[t]].position;
        const Vec3 b = mesh.vertices[mesh.indices[t + 1]].position;
        const Vec3 c = mesh.vertices[mesh.indices[t + 2]].position;
        // Barycentric weights in the xz plane; det is twice the triangle's signed area seen from
        // above.
        const float det = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / det;
        const float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / det;
        const float w = 1 - u - v;
        // The small slack keeps rounding from losing a point on an edge. On a shared edge either
        // triangle gives the same height, so the first match will do.
        if (u >= -1e-5f && v >= -1e-5f && w >= -1e-5f) return u * a.y + v * b.y + w * c.y;
    }
    return std::nullopt;
}

TEST(TerrainMesh, SurfaceIsTheOneThePhysicsWorldCollidesWith) {
    registerPhysicsTypes();
    World world;
    ASSERT_EQ(test::loadSceneText(world, R"({"objects": [{"name": "Ground", "components": [
        {"type": "Terrain", "fields": {"width": 17, "depth": 13, "spacing": 1.25,
         "origin": [-4, 2, 3], "hillHeight": 5, "hillScale": 4, "seed": 5}}]}]})",
                                  "terrain.json"),
              "");
    const Terrain* terrain = world.findByPath("/Ground")->getComponent<Terrain>();
    ASSERT_NE(terrain, nullptr);

    const TerrainMeshData mesh =
        buildTerrainMesh(terrain->width(), terrain->depth(), terrain->spacing(), terrain->origin(),
                         terrain->heights(), 5);
    // A spread of points off the sample grid, where a cell split the other way would differ.
    for (int i = 0; i < 200; ++i) {
        // The grid covers 20 m by 15 m from (-4, 3); 19.9 and 14.9 keep the points within it. The
        // moduli are different primes, so no (x, z) pair repeats in 200 steps.
        const float x = -4 + 19.9f * static_cast<float>((i * 73) % 199) / 199.0f;
        const float z = 3 + 14.9f * static_cast<float>((i * 131) % 197) / 197.0f;
        const std::optional<float> height = meshHeight(mesh, x, z);
        ASSERT_TRUE(height.has_value()) << x << ", " << z;
        // Corner heights 0, 0, 0 and 1 show why the diagonal matters: the middle of the cell is at
        // 0 or at 0.5 depending on the split.
        EXPECT_NEAR(*height, terrain->sampleHeight({x, 0, z}), 1e-3f) << x << ", " << z;
    }
}

}  // namespace
}  // namespace tp
