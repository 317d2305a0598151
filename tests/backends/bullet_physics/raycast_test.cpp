// Ray casts: layer masks, triggers, disabled colliders, what a hit reports.
#include <gtest/gtest.h>

#include "backends/bullet_physics/bullet_physics.h"
#include "tests/backends/bullet_physics/test_terrains.h"

namespace tp {
namespace {

// Casts rays into a small world of one sloped terrain, one solid box and one trigger sphere, and
// checks which collider is reported and where. The fixture builds that world, and its collider ids
// serve as the expected answers. A hit is compared by collider, point, distance and normal, with
// expected numbers worked out from the shapes' sizes or from the terrain's own height query. Tests
// that move or disable the box do so through the same world the rays then query.
constexpr std::uint32_t kDefaultLayer = 0;
constexpr std::uint32_t kRockLayer = 3;
constexpr std::uint32_t kZoneLayer = 5;

// GoogleTest constructs a new fixture for each test, so a box moved or disabled in one test is
// back in place for the next.
class RaycastTest : public ::testing::Test {
  protected:
    RaycastTest() {
        terrain = physics.setTerrain(test::slopeTerrain());
        ColliderDesc rock;
        rock.shape = BoxShape{Vec3(1.0f, 0.5f, 1.0f)};
        rock.position = Vec3(5.0f, 2.5f, 10.0f);  // top face at y = 3
        rock.info = ColliderInfo{41, "Untagged", kRockLayer};
        box = physics.createCollider(rock);
        ColliderDesc zone;
        zone.shape = SphereShape{1.0f};
        zone.position = Vec3(15.0f, 6.0f, 10.0f);  // top at y = 7
        zone.info = ColliderInfo{42, "Water", kZoneLayer, true};
        trigger = physics.createCollider(zone);
    }

    BulletPhysics physics;
    ColliderId terrain, box, trigger;
};

TEST_F(RaycastTest, RayDownOntoTheRampReturnsTheHeightSampleAndTheTerrainNormal) {
    const float x = 14.3f;
    const float z = 7.6f;
    const auto hit = physics.raycast(Vec3(x, 20, z), Vec3(0, -1, 0), 30, 1u << kDefaultLayer);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, terrain);
    EXPECT_EQ(hit->userData, 900u);
    EXPECT_NEAR(hit->point.x, x, 1e-5f);
    EXPECT_NEAR(hit->point.z, z, 1e-5f);
    EXPECT_NEAR(hit->point.y, *physics.terrainHeight(x, z), 1e-4f);
    // The ray is vertical, so its length is simply the drop from y = 20 to the hit point.
    EXPECT_NEAR(hit->distance, 20.0f - hit->point.y, 1e-4f);
    // A 20° ramp rising along +x: its normal leans back towards -x.
    const float angle = glm::radians(20.0f);
    EXPECT_NEAR(hit->normal.x, -std::sin(angle), 1e-5f);
    EXPECT_NEAR(hit->normal.y, std::cos(angle), 1e-5f);
    EXPECT_NEAR(hit->normal.z, 0.0f, 1e-5f);
    // Both normals are unit length, so a dot product of 1 means they point the same way.
    EXPECT_NEAR(glm::dot(hit->normal, *physics.terrainNormal(x, z)), 1.0f, 1e-6f);
}

TEST_F(RaycastTest, MasksTriggersAndDisabledCollidersDecideWhatARaySees) {
    const std::uint32_t terrainOnly = 1u << kDefaultLayer;
    // Masks hold one bit per layer number: terrain alone is 1, with rocks 1 | 8 = 9, with zones 1
    // | 32 = 33.
    const std::uint32_t withRocks = terrainOnly | (1u << kRockLayer);
    const std::uint32_t withZones = terrainOnly | (1u << kZoneLayer);
    const struct {
        const char* what;
        Vec3 origin;
        std::uint32_t mask;
        bool triggers;
        bool disableBox;
        // Turned into a collider id inside the loop, where it also decides whether the box-only
        // checks run.
        const char* expect;  // "box", "trigger" or "terrain"
        float y;
    } cases[] = {
        {"rock layer in the mask", Vec3(5, 10, 10), withRocks, false, false, "box", 3.0f},
        {"rock layer masked out", Vec3(5, 10, 10), terrainOnly, false, false, "terrain", 0.0f},
        {"every layer", Vec3(5, 10, 10), kAllLayers, false, false, "box", 3.0f},
        {"disabled rock", Vec3(5, 10, 10), kAllLayers, false, true, "terrain", 0.0f},
        {"trigger not asked for", Vec3(15, 10, 10), kAllLayers, false, false, "terrain",
         test::slopeProfile(15)},
        {"trigger asked for", Vec3(15, 10, 10), withZones, true, false, "trigger", 7.0f},
        {"trigger asked for, layer masked out", Vec3(15, 10, 10), terrainOnly, true, false,
         "terrain", test::slopeProfile(15)},
    };
    for (const auto& c : cases) {
        // Set on every pass, so the case that disables the box does not affect the cases after it.
        physics.setEnabled(box, !c.disableBox);
        const auto hit = physics.raycast(c.origin, Vec3(0, -1, 0), 50, c.mask, c.triggers);
        ASSERT_TRUE(hit) << c.what;
        const std::string expect = c.expect;
        const ColliderId wanted = expect == "box" ? box : expect == "trigger" ? trigger : terrain;
        EXPECT_EQ(hit->collider, wanted) << c.what;
        EXPECT_NEAR(hit->point.y, c.y, 1e-3f) << c.what;
        // For the box this is 10 - 3 = 7, for the trigger sphere 10 - 7 = 3.
        EXPECT_NEAR(hit->distance, c.origin.y - c.y, 1e-3f) << c.what;
        if (expect == "box") {
            EXPECT_EQ(hit->userData, 41u) << c.what;
            EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f) << c.what;
        }
    }
}

TEST_F(RaycastTest, SideHitOnABoxFacesTheRay) {
    // The direction has length 2 on purpose: distance must still come back in world units. The
    // box's near face is at x = 5 - 1 = 4, so the answer is 4 and not 2.
    const auto hit = physics.raycast(Vec3(0, 2.5f, 10), Vec3(2, 0, 0), 20, kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, box);
    EXPECT_NEAR(hit->point.x, 4.0f, 1e-3f);
    EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
}

TEST_F(RaycastTest, ShortRaysAndBadDirectionsFindNothing) {
    // The box's top is 7 below the origin, so a reach of 6.9 stops just short and 7.1 just touches
    // it.
    EXPECT_FALSE(physics.raycast(Vec3(5, 10, 10), Vec3(0, -1, 0), 6.9f, kAllLayers));
    EXPECT_TRUE(physics.raycast(Vec3(5, 10, 10), Vec3(0, -1, 0), 7.1f, kAllLayers));
    // From here on each ray spoils one argument of a cast that would otherwise hit the box: no
    // length, no direction, no layers, then pointing away from it.
    EXPECT_FALSE(physics.raycast(Vec3(5, 10, 10), Vec3(0, -1, 0), 0.0f, kAllLayers));
    EXPECT_FALSE(physics.raycast(Vec3(5, 10, 10), Vec3(0, 0, 0), 50, kAllLayers));
    EXPECT_FALSE(physics.raycast(Vec3(5, 10, 10), Vec3(0, -1, 0), 50, 0));
    EXPECT_FALSE(physics.raycast(Vec3(5, 10, 10), Vec3(0, 1, 0), 50, kAllLayers));
}

TEST_F(RaycastTest, AMovedColliderIsSeenAtOnce) {
    // No simulation step follows, so the new pose has to reach ray queries straight away. The top
    // face is now at 4.5 + 0.5 = 5.
    physics.setPose(box, Vec3(25, 4.5f, 10), Quat(1, 0, 0, 0));
    const auto there = physics.raycast(Vec3(25, 20, 10), Vec3(0, -1, 0), 50, kAllLayers);
    ASSERT_TRUE(there);
    EXPECT_EQ(there->collider, box);
    EXPECT_NEAR(there->point.y, 5.0f, 1e-3f);
    // The old place must be empty too, leaving the ray to fall through to the terrain.
    EXPECT_EQ(physics.raycast(Vec3(5, 10, 10), Vec3(0, -1, 0), 50, kAllLayers)->collider, terrain);
}

TEST_F(RaycastTest, ARotatedBoxIsHitOnItsTiltedFace) {
    // The box turned 45° about z: a ray straight down meets one of its sloping faces.
    physics.setPose(box, Vec3(5, 2.5f, 10), glm::angleAxis(glm::radians(45.0f), Vec3(0, 0, 1)));
    // The turned box has its top corner at x = 5 + (1 - 0.5) * 0.707, about 5.35. At x = 5.2 the
    // ray lands left of it, on the long face that was the top.
    const auto hit = physics.raycast(Vec3(5.2f, 10, 10), Vec3(0, -1, 0), 50, kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, box);
    EXPECT_NEAR(std::abs(hit->normal.x), std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(hit->normal.y, std::sqrt(0.5f), 1e-3f);
}

}  // namespace
}  // namespace tp
