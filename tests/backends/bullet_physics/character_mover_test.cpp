// The character mover on terrain slopes and against solid colliders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "backends/bullet_physics/bullet_physics.h"
#include "tests/backends/bullet_physics/test_terrains.h"

namespace tp {
namespace {

// Used both to build the capsule and to work out where its side must stop, so the expected
// positions follow a change of size.
constexpr float kRadius = 0.4f;
constexpr float kStepHeight = 0.3f;

// Describes the capsule used throughout these tests, placed by its foot and not its centre. The 45
// degree limit lies between the 20 degree ramp, which must be walkable, and the 60 degree cliff,
// which must not.
CharacterDesc animal(const Vec3& foot) {
    CharacterDesc desc;
    desc.radius = kRadius;
    desc.height = 2.0f;
    desc.stepHeight = kStepHeight;
    desc.slopeLimitDegrees = 45.0f;
    desc.position = foot;
    desc.info.tag = "Player";
    return desc;
}

// --- slopes ----------------------------------------------------------------------------------

struct SlopeCase {
    const char* what;
    float startX;
    Vec3 perFrame;  // the motion passed each frame, gravity included
    int frames;
    bool groundedEveryFrame;  // and the foot exactly on the surface
    // Inclusive bounds on the foot's final x. Where nothing blocks the way they surround startX +
    // frames * perFrame.x.
    float minEndX, maxEndX;
    // Only an upper bound, relative to the starting foot: 0 means the walk must not end higher
    // than it began.
    float maxEndHeightAboveStart;
};

class SlopeTest : public ::testing::TestWithParam<SlopeCase> {};

// Walks one case frame by frame along x at z = 10. The terrain limit is checked after each move,
// because a foot that dips below the surface and recovers would not show in the final position.
TEST_P(SlopeTest, FollowsTheTerrain) {
    const SlopeCase& c = GetParam();
    BulletPhysics physics;
    physics.setTerrain(test::slopeTerrain());
    const float startY = test::slopeProfile(c.startX);
    const ColliderId wolf = physics.createCharacter(animal(Vec3(c.startX, startY, 10)));
    // Settles the character first. The grounded flag is false before the first move, and snapping
    // down to the ground works only for a character that was grounded.
    physics.moveCharacter(wolf, Vec3(0, -0.01f, 0));

    MoveResult last;
    for (int i = 0; i < c.frames; ++i) {
        last = physics.moveCharacter(wolf, c.perFrame);
        // Reading the height without a check requires the walk to stay over the terrain grid.
        const float ground = *physics.terrainHeight(last.position.x, last.position.z);
        ASSERT_GE(last.position.y, ground - 1e-5f) << c.what << ", frame " << i;
        if (c.groundedEveryFrame) {
            ASSERT_TRUE(last.grounded) << c.what << ", frame " << i;
            ASSERT_NEAR(last.position.y, ground, 1e-4f) << c.what << ", frame " << i;
        }
    }
    EXPECT_GE(last.position.x, c.minEndX) << c.what;
    EXPECT_LE(last.position.x, c.maxEndX) << c.what;
    EXPECT_LE(last.position.y - startY, c.maxEndHeightAboveStart) << c.what;
    EXPECT_TRUE(last.grounded) << c.what;
    EXPECT_EQ(physics.isGrounded(wolf), last.grounded) << c.what;
    // Compared exactly: the stored pose of a character is its foot, the same point the move
    // returned.
    EXPECT_EQ(physics.pose(wolf)->position, last.position) << c.what;
}

// Height of the flat above the ramp, read from the profile function so that the expected heights
// follow its shape.
const float kPlateau = test::slopeProfile(test::kRampEnd);

// Slopes do not shorten the horizontal motion: 300 frames of 0.05 m lead from 5 to 20, or from 22
// to 7, and 10 strides of 1.5 m also cover 15 m. With light gravity a frame falls 0.005 m while a
// 20 degree slope drops about 0.018 m, so only the snap down to the ground keeps the character
// grounded there.
INSTANTIATE_TEST_SUITE_P(
    CharacterMover, SlopeTest,
    ::testing::Values(
        // Up the 20° ramp from the flat onto the plateau: 15 m at 5 cm a frame.
        SlopeCase{"up the 20 degree ramp", 5.0f, Vec3(0.05f, -0.02f, 0), 300, true, 19.9f, 20.1f,
                  kPlateau + 0.01f},
        // Into the 60° cliff: it stops with its side at the cliff's foot and never climbs.
        SlopeCase{"into the 60 degree cliff", 30.0f, Vec3(0.05f, -0.02f, 0), 300, false,
                  test::kCliffStart - kRadius - 0.1f, test::kCliffStart - kRadius + 0.05f,
                  kStepHeight},
        // Down the ramp with a small fall each frame: grounded all the way, never under it.
        SlopeCase{"down the ramp, light gravity", 22.0f, Vec3(-0.05f, -0.005f, 0), 300, true, 6.9f,
                  7.1f, 0.0f},
        // The same with a heavy fall each frame.
        SlopeCase{"down the ramp, heavy gravity", 22.0f, Vec3(-0.05f, -0.8f, 0), 300, true, 6.9f,
                  7.1f, 0.0f},
        // Long moves are cut into pieces: 1.5 m a frame still follows the ground.
        SlopeCase{"up the ramp in long strides", 5.0f, Vec3(1.5f, -0.1f, 0), 10, true, 19.9f, 20.1f,
                  kPlateau + 0.01f}));

TEST(CharacterMoverTest, SlidesAlongTheCliffWhenWalkingIntoItAtAnAngle) {
    BulletPhysics physics;
    physics.setTerrain(test::slopeTerrain());
    const ColliderId wolf = physics.createCharacter(animal(Vec3(33, kPlateau, 5)));
    MoveResult last;
    for (int i = 0; i < 150; ++i)
        last = physics.moveCharacter(wolf, Vec3(0.05f, -0.02f, 0.05f));
    EXPECT_LT(last.position.x, test::kCliffStart - kRadius + 0.05f);
    // Unhindered walking would end at z = 12.5, so the bound lets the cliff cost at most 1.5 m.
    EXPECT_GT(last.position.z, 11.0f);  // 7.5 m of walking along z, most of it kept
    EXPECT_NEAR(last.position.y, kPlateau, 1e-4f);
    // Describes the last move alone; it holds because the walk is still pressing into the cliff.
    EXPECT_TRUE(last.hitSide);
}

TEST(CharacterMoverTest, FallsOntoTheTerrainAndStaysOnIt) {
    BulletPhysics physics;
    physics.setTerrain(test::slopeTerrain());
    const ColliderId wolf = physics.createCharacter(animal(Vec3(15, 8, 10)));
    float fall = 0;
    MoveResult last;
    for (int i = 0; i < 120; ++i) {
        // fall is a speed in metres per second, and dividing it by 60 again below gives the motion
        // of one frame. Over 120 frames the motions add up to about 19.8 m, more than the 8 m
        // start height, so the character lands early and is then pushed down ever harder.
        fall -= 9.8f / 60.0f;
        last = physics.moveCharacter(wolf, Vec3(0, fall / 60.0f, 0));
    }
    EXPECT_TRUE(last.grounded);
    EXPECT_NEAR(last.position.y, test::slopeProfile(15), 1e-4f);
}

// Small ledges in a fine terrain grid: steep, but climbed when no higher than the step height.
TEST(CharacterMoverTest, StepsUpTerrainLedgesNoHigherThanTheStepHeight) {
    const struct {
        float ledge;
        bool climbed;
    } cases[] = {{0.2f, true}, {0.28f, true}, {0.6f, false}};
    for (const auto& c : cases) {
        BulletPhysics physics;
        // The ledge rises within one 0.1 m cell, so even the 0.2 m one is a slope of about 63
        // degrees, beyond the 45 degree limit. It can be climbed only as a step.
        physics.setTerrain(test::sampledTerrain(
            101, 41, 0.1f, Vec3(0.0f), [&](float x, float) { return x >= 5.0f ? c.ledge : 0.0f; }));
        const ColliderId wolf = physics.createCharacter(animal(Vec3(3, 0, 2)));
        MoveResult last;
        for (int i = 0; i < 80; ++i)
            last = physics.moveCharacter(wolf, Vec3(0.05f, -0.02f, 0));
        // The full walk would reach x = 7. A blocked character stays short of the ledge at 5, so
        // 5.5 separates the two outcomes.
        EXPECT_EQ(last.position.x > 5.5f, c.climbed) << c.ledge << ": x " << last.position.x;
        EXPECT_TRUE(last.grounded) << c.ledge;
        EXPECT_NEAR(last.position.y, *physics.terrainHeight(last.position.x, last.position.z),
                    1e-4f);
    }
}

// --- solid colliders -------------------------------------------------------------------------

// A wall 1 m thick with its near face at x = 9.5, from z = 2 to z = 18.
constexpr float kWallFace = 9.5f;

// The parameter says whether there is terrain under the wall. Both variants must give the same
// result, which shows that blocking by solid colliders does not depend on a terrain.
class WallTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (GetParam()) physics.setTerrain(test::flatTerrain());
        ColliderDesc wall;
        // Half extents: the wall is 3 m high, and its centre at y = 1.5 puts its bottom at 0.
        wall.shape = BoxShape{Vec3(0.5f, 1.5f, 8.0f)};
        wall.position = Vec3(10, 1.5f, 10);
        physics.createCollider(wall);
    }
    // Without terrain nothing would hold the character up, so it gets no fall and its foot stays
    // at y = 0, as the tests expect.
    float gravity() const { return GetParam() ? -0.02f : 0.0f; }

    BulletPhysics physics;
};

// The motion asks for 7.5 m from x = 6, which would end at 13.5, beyond the wall's far face at
// 10.5. The foot must instead stop near 9.5 - 0.4 = 9.1.
TEST_P(WallTest, StraightIntoTheWallStopsAtIt) {
    const ColliderId wolf = physics.createCharacter(animal(Vec3(6, 0, 8)));
    MoveResult last;
    for (int i = 0; i < 150; ++i) {
        last = physics.moveCharacter(wolf, Vec3(0.05f, gravity(), 0));
        ASSERT_LE(last.position.x + kRadius, kWallFace + 1e-4f) << "frame " << i;
    }
    // Guards against stopping too early: a gap of up to 3 cm is accepted.
    EXPECT_GT(last.position.x + kRadius, kWallFace - 0.03f);
    EXPECT_NEAR(last.position.z, 8.0f, 1e-3f);
    EXPECT_NEAR(last.position.y, 0.0f, 1e-3f);
    EXPECT_TRUE(last.hitSide);
}

// The side meets the wall after about 22 frames, and the rest is sliding. The walk ends before z =
// 11.5, well inside the wall's span up to z = 18, so it never gets round the end.
TEST_P(WallTest, DiagonallyIntoTheWallSlidesAlongIt) {
    const ColliderId wolf = physics.createCharacter(animal(Vec3(8, 0, 4)));
    MoveResult last;
    float previousZ = 4.0f;
    for (int i = 0; i < 150; ++i) {
        last = physics.moveCharacter(wolf, Vec3(0.05f, gravity(), 0.05f));
        ASSERT_LE(last.position.x + kRadius, kWallFace + 1e-4f) << "frame " << i;
        // Strictly greater: a single frame stuck against the wall fails, even if the total
        // distance would still be enough.
        ASSERT_GT(last.position.z, previousZ) << "frame " << i;
        previousZ = last.position.z;
    }
    // 7.5 m along z asked for; pressing into the wall keeps nearly all of it.
    EXPECT_GT(last.position.z, 4.0f + 7.0f);
    EXPECT_GT(last.position.x + kRadius, kWallFace - 0.03f);
    EXPECT_NEAR(last.position.y, 0.0f, 1e-3f);
}

// The names replace the default numbers in the test names; they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(CharacterMover, WallTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OnTerrain" : "NoTerrain"; });

TEST(CharacterMoverTest, StepsOntoLowBoxesAndNotOntoHighOnes) {
    const struct {
        float top;
        bool climbed;
    } cases[] = {{0.15f, true}, {0.25f, true}, {0.5f, false}};
    for (const auto& c : cases) {
        BulletPhysics physics;
        physics.setTerrain(test::flatTerrain());
        ColliderDesc kerb;
        // Half of top, used as half height and as centre height, puts the bottom on the ground and
        // the upper face exactly at top.
        kerb.shape = BoxShape{Vec3(2.0f, c.top * 0.5f, 4.0f)};
        kerb.position = Vec3(10, c.top * 0.5f, 10);  // near face at x = 8
        physics.createCollider(kerb);
        const ColliderId wolf = physics.createCharacter(animal(Vec3(6, 0, 10)));
        MoveResult last;
        for (int i = 0; i < 60; ++i)
            last = physics.moveCharacter(wolf, Vec3(0.05f, -0.02f, 0));
        // The full walk ends at x = 9, on the kerb and short of its far edge at 12. A blocked
        // character stops with its side at 8, so its foot stays well below 8.5.
        EXPECT_EQ(last.position.x > 8.5f, c.climbed) << c.top << ": x " << last.position.x;
        EXPECT_TRUE(last.grounded) << c.top;
        const float expectY = c.climbed ? c.top : 0.0f;
        EXPECT_NEAR(last.position.y, expectY, 0.02f) << c.top;
    }
}

TEST(CharacterMoverTest, StandsOnABoxAndWalksOffItOntoTheGround) {
    BulletPhysics physics;
    physics.setTerrain(test::flatTerrain());
    ColliderDesc crate;
    crate.shape = BoxShape{Vec3(1.0f, 0.5f, 1.0f)};
    crate.position = Vec3(10, 0.5f, 10);
    physics.createCollider(crate);
    const ColliderId wolf = physics.createCharacter(animal(Vec3(10, 3, 10)));
    MoveResult last;
    float fall = 0;
    for (int i = 0; i < 60; ++i) {
        // The fall grows by 0.01 m a frame, so the 2 m down to the crate are covered in about 20
        // of the 60 frames. The remaining ones push down by up to 0.6 m each and must not drive
        // the character into the crate.
        fall -= 0.01f;
        last = physics.moveCharacter(wolf, Vec3(0, fall, 0));
    }
    EXPECT_TRUE(last.grounded);
    EXPECT_NEAR(last.position.y, 1.0f, 0.02f);
    // Off the edge: not grounded on the way down (the drop is more than a step), then on the
    // terrain again.
    bool leftTheGround = false;
    // From x = 10 the walk passes the crate's edge at 11 after 20 frames and ends at 13. At 0.1 m
    // a frame the 1 m fall takes about 10 frames, which leaves time to land.
    for (int i = 0; i < 60; ++i) {
        last = physics.moveCharacter(wolf, Vec3(0.05f, -0.1f, 0));
        // Collected over all frames, because the result of the last move says nothing about the
        // fall before it.
        leftTheGround = leftTheGround || !last.grounded;
    }
    EXPECT_TRUE(leftTheGround);
    EXPECT_TRUE(last.grounded);
    EXPECT_NEAR(last.position.y, 0.0f, 1e-4f);
}

TEST(CharacterMoverTest, APlacementInsideAColliderIsPushedOut) {
    BulletPhysics physics;
    physics.setTerrain(test::flatTerrain());
    ColliderDesc pillar;
    pillar.shape = BoxShape{Vec3(0.5f, 2.0f, 0.5f)};
    pillar.position = Vec3(10, 2.0f, 10);
    physics.createCollider(pillar);
    // The capsule's centre 0.3 m from the pillar's face, inside by 0.1 m.
    const ColliderId wolf = physics.createCharacter(animal(Vec3(10.8f, 0, 10)));
    // This move has no horizontal part, so a change in x can come only from resolving the overlap.
    // The foot must get from 10.8 to at least 10.5 + 0.4 = 10.9.
    const MoveResult result = physics.moveCharacter(wolf, Vec3(0, -0.01f, 0));
    EXPECT_GE(result.position.x - kRadius, 10.5f - 1e-4f);
    // The push goes straight out through the nearest face, without a sideways shift.
    EXPECT_NEAR(result.position.z, 10.0f, 1e-3f);
}

// A long wander over hills among crates, walls and kerbs, some of them half buried: whatever the
// walk does, the foot is never under the terrain and the capsule never inside a box.
TEST(CharacterMoverTest, AWanderAmongObstaclesNeverEndsInsideOneOrUnderTheTerrain) {
    BulletPhysics physics;
    // Along x the slope of this function peaks at 1.2 * 0.35 + 0.02 = 0.44, about 24 degrees, so
    // the hills stay below the slope limit and the boxes are the real obstacles.
    physics.setTerrain(test::sampledTerrain(41, 41, 1.0f, Vec3(0.0f), [](float x, float z) {
        return 1.2f * std::sin(0.35f * x) * std::cos(0.3f * z) + 0.02f * x;
    }));
    struct Box {
        Vec3 centre, half;
    };
    // The test's own record of the boxes, so that the distance check below does not rely on the
    // physics world it is testing.
    std::vector<Box> boxes;
    // A fixed seed lets a failing frame be reproduced by running the same build again.
    std::uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        // Takes the upper 24 bits, since the low bits of such a generator repeat quickly. 24 bits
        // fit a float exactly, and the division gives a fraction from 0 to just below 1.
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 40; ++i) {
        const Vec3 half(next(0.2f, 2.0f), next(0.1f, 1.5f), next(0.2f, 2.0f));
        const float x = next(4, 36);
        const float z = next(4, 36);
        // x and z lie between 4 and 36 on a grid that covers 0 to 40, so there is a height to
        // read.
        const float ground = *physics.terrainHeight(x, z);
        // The centre is shifted by at most half the half height. With half.y = 1 the bottom lies
        // 0.5 to 1.5 m below the ground at the centre and the top as far above it, so the boxes
        // range from low kerbs to walls.
        boxes.push_back({Vec3(x, ground + next(-0.5f, 0.5f) * half.y, z), half});
        ColliderDesc desc;
        desc.shape = BoxShape{half};
        desc.position = boxes.back().centre;
        physics.createCollider(desc);
    }

    // Must equal the height set in animal(), or the axis computed below would not be that of the
    // real capsule.
    const float height = 2.0f;
    // The ground is at most 1.2 + 0.02 * 40 = 2 m high and a box rises at most 2.25 m above it, so
    // a start at y = 5 is clear of them all.
    const ColliderId wolf = physics.createCharacter(animal(Vec3(20, 5, 20)));
    float heading = 0;
    float fall = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        if (frame % 40 == 0) heading = next(0, 6.2831853f);
        // Alternates 150 slow frames with 150 fast ones; the fast step of 0.2 m is half the
        // capsule's radius.
        const float speed = frame % 300 < 150 ? 0.06f : 0.2f;
        const MoveResult result = physics.moveCharacter(
            wolf, Vec3(std::cos(heading) * speed, fall, std::sin(heading) * speed));
        // On the ground a small constant fall keeps contact. In the air it grows by 0.01 m a frame
        // and stops at 0.5, which it reaches after 48 frames.
        fall = result.grounded ? -0.02f : std::max(fall - 0.01f, -0.5f);
        const Vec3 foot = result.position;
        const auto ground = physics.terrainHeight(foot.x, foot.z);
        if (!ground) {
            // Walked off the terrain's edge: back to the middle.
            physics.setPose(wolf, Vec3(20, 5, 20), Quat(1, 0, 0, 0));
            continue;
        }
        ASSERT_GE(foot.y, *ground - 1e-5f) << "frame " << frame;
        // Distance from the capsule's axis (a vertical segment) to each box, minus the radius.
        const float axisLow = foot.y + kRadius;
        // The axis joins the centres of the two caps: for a foot at 0 it runs from 0.4 to 1.6.
        const float axisHigh = foot.y + height - kRadius;
        for (const Box& box : boxes) {
            // The gap along one axis, zero where the spans overlap. The three gaps together give
            // the exact distance to the box, which holds because the boxes are created without
            // rotation.
            const float dx = std::max(std::abs(foot.x - box.centre.x) - box.half.x, 0.0f);
            const float dz = std::max(std::abs(foot.z - box.centre.z) - box.half.z, 0.0f);
            const float dy = std::max({box.centre.y - box.half.y - axisHigh,
                                       axisLow - (box.centre.y + box.half.y), 0.0f});
            // Standing on a box gives dy = 0.4, exactly the radius, so contact passes; up to 2 mm
            // of overlap is tolerated.
            ASSERT_GE(std::sqrt(dx * dx + dy * dy + dz * dz), kRadius - 2e-3f)
                << "frame " << frame << " at " << foot.x << ", " << foot.y << ", " << foot.z;
        }
    }
}

TEST(CharacterMoverTest, TriggersDoNotBlock) {
    BulletPhysics physics;
    physics.setTerrain(test::flatTerrain());
    ColliderDesc zone;
    zone.shape = BoxShape{Vec3(1, 2, 5)};
    zone.position = Vec3(10, 1, 10);
    zone.info.isTrigger = true;
    physics.createCollider(zone);
    const ColliderId wolf = physics.createCharacter(animal(Vec3(6, 0, 10)));
    MoveResult last;
    for (int i = 0; i < 160; ++i)
        last = physics.moveCharacter(wolf, Vec3(0.05f, -0.02f, 0));
    // The full 160 * 0.05 = 8 m, straight through the zone between x = 9 and 11. The narrow
    // tolerance also catches a trigger that merely slows the walk.
    EXPECT_NEAR(last.position.x, 14.0f, 1e-3f);
    EXPECT_FALSE(last.hitSide);
}

TEST(CharacterMoverTest, TwoCharactersDoNotWalkThroughEachOther) {
    BulletPhysics physics;
    physics.setTerrain(test::flatTerrain());
    const ColliderId wolf = physics.createCharacter(animal(Vec3(6, 0, 10)));
    const ColliderId deer = physics.createCharacter(animal(Vec3(9, 0, 10)));
    MoveResult last;
    for (int i = 0; i < 100; ++i)
        last = physics.moveCharacter(wolf, Vec3(0.05f, -0.02f, 0));
    // Two radii apart is contact, so the walker must stop near x = 8.2 although its motion would
    // carry it to 11.
    EXPECT_LE(last.position.x, 9.0f - 2 * kRadius + 1e-3f);
    // Shows that it was the other character that stopped it, within 5 cm of contact.
    EXPECT_GT(last.position.x, 9.0f - 2 * kRadius - 0.05f);
    // A character that is walked into is not pushed.
    EXPECT_NEAR(physics.pose(deer)->position.x, 9.0f, 1e-6f);
}

TEST(CharacterMoverTest, ADisabledCharacterMovesWithoutCollision) {
    BulletPhysics physics;
    physics.setTerrain(test::flatTerrain());
    const ColliderId wolf = physics.createCharacter(animal(Vec3(6, 0, 10)));
    physics.setEnabled(wolf, false);
    const MoveResult result = physics.moveCharacter(wolf, Vec3(1, -3, 0));
    // Exactly the start plus the motion. The foot ends 3 m below the flat terrain, where an
    // enabled character could not be.
    EXPECT_EQ(result.position, Vec3(7, -3, 10));
    EXPECT_FALSE(result.grounded);
}

}  // namespace
}  // namespace tp
