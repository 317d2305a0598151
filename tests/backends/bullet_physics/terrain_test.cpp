// The terrain's height samples against Bullet's collision surface, and which terrain
// descriptions the world accepts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "backends/bullet_physics/bullet_physics.h"
#include "tests/backends/bullet_physics/test_terrains.h"

namespace tp {
namespace {

// Compares the terrain's height and normal queries with downward rays against the collision
// surface, since both must describe the same ground. It covers scattered points, exact samples,
// the diagonal that splits each cell, and the grid's borders. The remaining tests follow the
// terrain's lifetime: absent, disabled, destroyed, replaced, or kept when a new description is
// refused. Each test builds its own world, and the refusal test builds one per case.
TEST(TerrainTest, HeightAgreesWithDownwardRayOverTheWholeGrid) {
    BulletPhysics physics;
    const TerrainDesc desc = test::bumpyTerrain();
    const ColliderId terrain = physics.setTerrain(desc);
    ASSERT_TRUE(physics.isValid(terrain));

    // A row of width samples spans only width - 1 cells, hence the subtraction.
    const float sizeX = (desc.width - 1) * desc.spacing;
    const float sizeZ = (desc.depth - 1) * desc.spacing;
    int checked = 0;
    // An irrational stride lands on every part of the cells, both triangles and their borders;
    // the second loop adds points exactly on sample rows and columns.
    for (int i = 0; i < 400; ++i) {
        // The offset advances by about 4.51 in x and 2.11 in z per step, and fmod wraps it back
        // into the grid, so it stays below the far edge.
        const float x = desc.origin.x + std::fmod(i * 0.6180339f * 7.3f, sizeX);
        const float z = desc.origin.z + std::fmod(i * 0.4142135f * 5.1f, sizeZ);
        const auto height = physics.terrainHeight(x, z);
        ASSERT_TRUE(height) << x << ", " << z;
        // Starting at y = 50 with length 100, the ray covers heights from 50 down to -50, and the
        // terrain has to lie within that span.
        const auto hit = physics.raycast(Vec3(x, 50.0f, z), Vec3(0, -1, 0), 100.0f, kAllLayers);
        ASSERT_TRUE(hit) << x << ", " << z;
        EXPECT_NEAR(*height, hit->point.y, 1e-4f) << x << ", " << z;
        const auto normal = physics.terrainNormal(x, z);
        ASSERT_TRUE(normal);
        EXPECT_NEAR(glm::dot(*normal, hit->normal), 1.0f, 1e-4f) << x << ", " << z;
        ++checked;
    }
    // Bullet's ray misses the grid's far edges exactly, so those rows are left out.
    for (int iz = 0; iz < desc.depth - 1; iz += 3) {
        for (int ix = 0; ix < desc.width - 1; ix += 2) {
            const float x = desc.origin.x + ix * desc.spacing;
            const float z = desc.origin.z + iz * desc.spacing;
            // Samples are stored row by row with x running fastest, and origin.y lifts them all.
            const float sample = desc.origin.y + desc.heights[iz * desc.width + ix];
            EXPECT_NEAR(*physics.terrainHeight(x, z), sample, 1e-5f);
            const auto hit = physics.raycast(Vec3(x, 50.0f, z), Vec3(0, -1, 0), 100.0f, kAllLayers);
            ASSERT_TRUE(hit) << ix << ", " << iz;
            EXPECT_NEAR(hit->point.y, sample, 1e-4f);
            ++checked;
        }
    }
    // The first loop alone accounts for 400, so a higher count shows that the second loop ran as
    // well.
    EXPECT_GT(checked, 400);
}

TEST(TerrainTest, CellsSplitAlongTheDiagonalBulletUses) {
    // One cell with a single raised corner, sample (1, 1): on the triangle of samples (0, 0),
    // (0, 1), (1, 0) the surface stays flat; only the other triangle rises.
    BulletPhysics physics;
    // Spacing and origin keep their defaults; the cases below rely on the cell covering 0 to 1 in
    // both x and z.
    TerrainDesc desc;
    desc.width = 2;
    desc.depth = 2;
    // Index iz * width + ix puts the raised sample, 1 * 2 + 1 = 3, at the corner (1, 1).
    desc.heights = {0, 0, 0, 1};
    ASSERT_TRUE(physics.isValid(physics.setTerrain(desc)));
    const struct {
        float x, z, height;
    } cases[] = {
        {0.25f, 0.25f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.75f, 0.75f, 0.5f}, {0.9f, 0.6f, 0.5f}};
    // The split runs along x + z = 1, so the height is x + z - 1 beyond it and 0 before it: (0.9,
    // 0.6) gives 0.5. With the other diagonal the height would be the smaller of x and z, giving
    // 0.6 there and 0.25 at (0.25, 0.25).
    for (const auto& c : cases) {
        EXPECT_NEAR(*physics.terrainHeight(c.x, c.z), c.height, 1e-6f) << c.x << ", " << c.z;
        const auto hit = physics.raycast(Vec3(c.x, 5, c.z), Vec3(0, -1, 0), 10, kAllLayers);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->point.y, c.height, 1e-5f) << c.x << ", " << c.z;
    }
    EXPECT_NEAR(physics.terrainNormal(0.25f, 0.25f)->y, 1.0f, 1e-6f);
}

TEST(TerrainTest, NothingOutsideTheGrid) {
    BulletPhysics physics;
    const TerrainDesc desc = test::bumpyTerrain();
    physics.setTerrain(desc);
    // The far edges belong to the grid: a query exactly at maxX, maxZ must answer, while one 0.001
    // further must not.
    const float maxX = desc.origin.x + (desc.width - 1) * desc.spacing;
    const float maxZ = desc.origin.z + (desc.depth - 1) * desc.spacing;
    // Every ordered comparison with NaN is false, so a range test that only looks for "too small"
    // or "too large" would let it pass as inside.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float x, z;
        bool inside;
    } cases[] = {
        {desc.origin.x, desc.origin.z, true},
        {maxX, maxZ, true},
        {desc.origin.x - 0.001f, desc.origin.z + 1, false},
        {maxX + 0.001f, desc.origin.z + 1, false},
        {desc.origin.x + 1, desc.origin.z - 0.001f, false},
        {desc.origin.x + 1, maxZ + 0.001f, false},
        {nan, desc.origin.z + 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(physics.terrainHeight(c.x, c.z).has_value(), c.inside) << c.x << ", " << c.z;
        EXPECT_EQ(physics.terrainNormal(c.x, c.z).has_value(), c.inside) << c.x << ", " << c.z;
    }
}

TEST(TerrainTest, NothingWithoutATerrainOrWithItDisabled) {
    BulletPhysics physics;
    EXPECT_FALSE(physics.terrainHeight(1, 1));
    const ColliderId terrain = physics.setTerrain(test::flatTerrain());
    EXPECT_TRUE(physics.terrainHeight(1, 1));
    // A disabled terrain keeps its id but must vanish from height queries and rays alike.
    physics.setEnabled(terrain, false);
    EXPECT_FALSE(physics.terrainHeight(1, 1));
    EXPECT_FALSE(physics.raycast(Vec3(1, 5, 1), Vec3(0, -1, 0), 10, kAllLayers));
    physics.destroyCollider(terrain);
    EXPECT_FALSE(physics.terrainHeight(1, 1));
}

TEST(TerrainTest, UnusableDescriptionsAreRejectedAndThePreviousTerrainStays) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        int width, depth;
        // Given separately from width and depth so that it can disagree with them: a 4 by 4 grid
        // needs 16. The one-sample-wide case has a matching count, 1 * 4 = 4, so only its width
        // can be the reason for refusal.
        std::size_t heights;
        float spacing;
        float firstHeight;
    } cases[] = {
        {"one sample wide", 1, 4, 4, 1.0f, 0.0f},
        {"too few heights", 4, 4, 15, 1.0f, 0.0f},
        {"too many heights", 4, 4, 17, 1.0f, 0.0f},
        {"zero spacing", 4, 4, 16, 0.0f, 0.0f},
        {"negative spacing", 4, 4, 16, -1.0f, 0.0f},
        {"a height that is not a number", 4, 4, 16, 1.0f, nan},
    };
    for (const auto& c : cases) {
        // A new world per case keeps one refusal from influencing the next.
        BulletPhysics physics;
        const ColliderId previous = physics.setTerrain(test::flatTerrain(10));
        TerrainDesc desc;
        desc.width = c.width;
        desc.depth = c.depth;
        // Filled with 3 while the previous terrain lies at 0, so the height check below would
        // notice if a refused description had taken over.
        desc.heights.assign(c.heights, 3.0f);
        // Has to come after assign, which would overwrite it. One bad sample among 16 is enough
        // for refusal.
        desc.heights[0] = c.firstHeight;
        desc.spacing = c.spacing;
        EXPECT_TRUE(physics.setTerrain(desc).isNull()) << c.what;
        EXPECT_TRUE(physics.isValid(previous)) << c.what;
        EXPECT_NEAR(*physics.terrainHeight(2, 2), 0.0f, 1e-6f) << c.what;
    }
}

TEST(TerrainTest, ANewTerrainReplacesTheOld) {
    BulletPhysics physics;
    const ColliderId first = physics.setTerrain(test::flatTerrain(10));
    TerrainDesc raised = test::flatTerrain(10);
    // Raising the origin moves the whole surface from 0 to 4, which tells the two otherwise equal
    // terrains apart.
    raised.origin.y = 4.0f;
    const ColliderId second = physics.setTerrain(raised);
    EXPECT_FALSE(physics.isValid(first));
    EXPECT_TRUE(physics.isValid(second));
    EXPECT_NEAR(*physics.terrainHeight(2, 2), 4.0f, 1e-6f);
    // The ray reaches down to y = -1, far enough to meet ground at the old height 0 if the raised
    // surface were not there.
    EXPECT_NEAR(physics.raycast(Vec3(2, 9, 2), Vec3(0, -1, 0), 10, kAllLayers)->point.y, 4.0f,
                1e-4f);
}

}  // namespace
}  // namespace tp
