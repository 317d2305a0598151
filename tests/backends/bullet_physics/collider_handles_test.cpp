// Collider handles and the values colliders carry: stale handles are harmless, slots are reused
// under a new generation, bad sizes and layers are replaced by safe values.
#include <gtest/gtest.h>

#include <limits>

#include "backends/bullet_physics/bullet_physics.h"
#include "engine/log.h"
#include "tests/support/log_capture.h"

namespace tp {
namespace {

// Builds a fresh physics world in each test, creates colliders from small descriptions and judges
// them from outside, through handle checks, pose and info reads and downward rays. No test here
// calls step(), so a change has to show in the very next query. The shared description gives a box
// one metre wide with user data 77, tag "Enemy" and layer 4, and the tests compare against those
// numbers.
ColliderDesc crate(const Vec3& at) {
    ColliderDesc desc;
    desc.shape = BoxShape{Vec3(0.5f)};
    desc.position = at;
    desc.info = ColliderInfo{77, "Enemy", 4};
    return desc;
}

TEST(ColliderHandlesTest, AStaleHandleIsASafeNoOp) {
    BulletPhysics physics;
    const ColliderId id = physics.createCollider(crate(Vec3(0, 0, 0)));
    physics.destroyCollider(id);
    EXPECT_FALSE(physics.isValid(id));

    // A new collider takes the slot under a new generation; the old handle still names nothing.
    const ColliderId reused = physics.createCollider(crate(Vec3(5, 0, 0)));
    // The checks below depend on this reuse: with a different index the old handle would point at
    // an empty slot, and the calls through it would prove little.
    EXPECT_EQ(reused.index, id.index);
    EXPECT_NE(reused.generation, id.generation);

    // Position, tag and enabled flag differ from the second crate's, so a write that went by index
    // alone would show in the checks further down.
    physics.setPose(id, Vec3(100, 0, 0), Quat(1, 0, 0, 0));
    physics.setEnabled(id, false);
    physics.setTag(id, "Player");
    physics.setLayer(id, 9);
    physics.setUserData(id, 1);
    physics.destroyCollider(id);
    EXPECT_FALSE(physics.pose(id));
    EXPECT_FALSE(physics.info(id));
    EXPECT_FALSE(physics.isGrounded(id));
    const MoveResult moved = physics.moveCharacter(id, Vec3(1, 0, 0));
    EXPECT_FALSE(moved.grounded);

    EXPECT_TRUE(physics.isValid(reused));
    EXPECT_EQ(physics.pose(reused)->position, Vec3(5, 0, 0));
    EXPECT_EQ(physics.info(reused)->tag, "Enemy");
    EXPECT_TRUE(physics.info(reused)->enabled);

    EXPECT_FALSE(physics.isValid(ColliderId{}));
    EXPECT_FALSE(physics.isValid(ColliderId{12345, 1}));
}

TEST(ColliderHandlesTest, CarriedValuesCanBeChanged) {
    BulletPhysics physics;
    const ColliderId id = physics.createCollider(crate(Vec3(0, 0, 0)));
    EXPECT_EQ(physics.info(id)->userData, 77u);
    EXPECT_EQ(physics.info(id)->layer, 4u);
    physics.setTag(id, "SuperAttack");
    physics.setLayer(id, 31);
    // Wider than 32 bits, so a value cut short on the way would not compare equal.
    physics.setUserData(id, 0xFFFFFFFFFFFFull);
    physics.setEnabled(id, false);
    const ColliderInfo info = *physics.info(id);
    EXPECT_EQ(info.tag, "SuperAttack");
    EXPECT_EQ(info.layer, 31u);
    EXPECT_EQ(info.userData, 0xFFFFFFFFFFFFull);
    EXPECT_FALSE(info.enabled);

    // The new layer is what ray casts filter on.
    physics.setEnabled(id, true);
    // Layer n is bit n of the mask, so 31 is the highest layer a 32-bit mask can name.
    EXPECT_TRUE(physics.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, 1u << 31));
    EXPECT_FALSE(physics.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, 1u << 4));
}

TEST(ColliderHandlesTest, BadValuesBecomeSafeOnesAndAreLoggedOnce) {
    auto warnings = test::LogCapture::only(LogLevel::Warning);
    {
        BulletPhysics physics;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        ColliderDesc bad = crate(Vec3(0, 0, 0));
        // One negative, one zero and one NaN half size. NaN needs its own care because every
        // ordered comparison with it is false.
        bad.shape = BoxShape{Vec3(-1, 0, nan)};
        bad.info.layer = 40;
        const ColliderId a = physics.createCollider(bad);
        // Repeats the same bad size and layer, which must not add further warnings.
        const ColliderId b = physics.createCollider(bad);
        ASSERT_TRUE(physics.isValid(a));
        ASSERT_TRUE(physics.isValid(b));
        EXPECT_EQ(physics.info(a)->layer, 0u);
        physics.setPose(a, Vec3(nan, 0, 0), Quat(1, 0, 0, 0));
        physics.setPose(a, Vec3(0, nan, 0), Quat(1, 0, 0, 0));
        EXPECT_EQ(physics.pose(a)->position, Vec3(0, 0, 0));
        // A 1 cm box at the origin is what a ray finds.
        const auto hit = physics.raycast(Vec3(0, 1, 0), Vec3(0, -1, 0), 2, kAllLayers);
        ASSERT_TRUE(hit);
        // The ray comes down from y = 1 and stops at the top face, so the replaced half height is
        // 0.01.
        EXPECT_NEAR(hit->point.y, 0.01f, 1e-3f);
    }
    // One line each for the size, the layer and the pose.
    EXPECT_EQ(warnings.lines().size(), 3u);
}

TEST(ColliderHandlesTest, ShapesHaveTheirSizes) {
    BulletPhysics physics;
    ColliderDesc ball;
    ball.shape = SphereShape{0.75f};
    ball.position = Vec3(0, 0, 0);
    physics.createCollider(ball);
    ColliderDesc pole;
    // The height includes the round ends: 3.0 centred on y = 0 puts the top at 1.5.
    pole.shape = CapsuleShape{0.25f, 3.0f};
    pole.position = Vec3(5, 0, 0);
    physics.createCollider(pole);
    ColliderDesc lying = pole;
    lying.position = Vec3(10, 0, 0);
    // A quarter turn about z lays the capsule along x, leaving only its radius, 0.25, above the
    // centre.
    lying.rotation = glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
    physics.createCollider(lying);

    const struct { float x, top; } cases[] = {{0, 0.75f}, {5, 1.5f}, {10, 0.25f}};
    for (const auto& c : cases) {
        const auto hit = physics.raycast(Vec3(c.x, 5, 0), Vec3(0, -1, 0), 10, kAllLayers);
        ASSERT_TRUE(hit) << c.x;
        EXPECT_NEAR(hit->point.y, c.top, 1e-3f) << c.x;
    }
}

}  // namespace
}  // namespace tp
