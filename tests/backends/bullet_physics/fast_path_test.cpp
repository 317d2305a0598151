// The character fast path: characters live in grids of our own instead of Bullet's world, meet
// each other in closed form and skip Bullet wherever no other collider is near. It must move,
// touch and be seen exactly as the reference way (Bullet's broadphase and sweeps for
// everything) does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backends/bullet_physics/bullet_physics.h"
#include "backends/bullet_physics/upright_capsule.h"
#include "tests/backends/bullet_physics/test_terrains.h"

namespace tp {
namespace {

constexpr float kRadius = 0.4f;
constexpr float kHeight = 2.0f;

CharacterDesc animal(const Vec3& foot, std::uint64_t userData = 0) {
    CharacterDesc desc;
    desc.radius = kRadius;
    desc.height = kHeight;
    desc.position = foot;
    desc.info.userData = userData;
    desc.info.tag = "Enemy";
    return desc;
}

ColliderId box(PhysicsWorld& physics, const Vec3& centre, const Vec3& half, bool trigger = false,
               std::uint64_t userData = 0) {
    ColliderDesc desc;
    desc.shape = BoxShape{half};
    desc.position = centre;
    desc.info.isTrigger = trigger;
    desc.info.userData = userData;
    return physics.createCollider(desc);
}

// A small generator of our own, so every run walks the same way.
struct Dice {
    std::uint32_t state = 12345;
    float range(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// --- closed-form capsule tests ---------------------------------------------------------------

// The first fraction of a move at which the two capsules touch, found by small steps.
std::optional<float> marchToContact(const UprightCapsule& mover, const Vec3& motion,
                                    const UprightCapsule& obstacle) {
    constexpr int kSteps = 20000;
    for (int i = 0; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        UprightCapsule at = mover;
        at.centre += motion * t;
        if (capsuleGap(at, obstacle).distance <= 0) return t;
    }
    return std::nullopt;
}

struct SweepCase {
    const char* what;
    UprightCapsule mover;
    Vec3 motion;
    UprightCapsule obstacle;
};

class CapsuleSweepTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(CapsuleSweepTest, MeetsWhereSmallStepsFirstTouch) {
    const SweepCase& c = GetParam();
    const auto hit = sweepCapsule(c.mover, c.motion, c.obstacle);
    const auto marched = marchToContact(c.mover, c.motion, c.obstacle);
    ASSERT_EQ(hit.has_value(), marched.has_value()) << c.what;
    if (!hit) return;
    EXPECT_NEAR(hit->fraction, *marched, 1e-3f) << c.what;
    // At the contact the capsules just touch, the normal points from the obstacle to the mover
    // and the point lies on the obstacle's surface.
    UprightCapsule at = c.mover;
    at.centre += c.motion * hit->fraction;
    const CapsuleGap gap = capsuleGap(at, c.obstacle);
    EXPECT_NEAR(gap.distance, 0.0f, 1e-4f) << c.what;
    EXPECT_GT(glm::dot(hit->normal, gap.normal), 0.9999f) << c.what;
    UprightCapsule point{hit->point, 1e-6f, 0.0f};
    EXPECT_NEAR(capsuleGap(point, c.obstacle).distance, 0.0f, 1e-4f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(UprightCapsule, CapsuleSweepTest,
                         ::testing::Values(SweepCase{"head on along x",
                                                     {Vec3(0, 1, 0), 0.4f, 0.6f},
                                                     Vec3(3, 0, 0),
                                                     {Vec3(2, 1, 0), 0.4f, 0.6f}},
                                           SweepCase{"glancing the side",
                                                     {Vec3(0, 1, 0), 0.4f, 0.6f},
                                                     Vec3(3, 0, 0.3f),
                                                     {Vec3(2, 1, 0.6f), 0.3f, 0.2f}},
                                           SweepCase{"onto the top from above",
                                                     {Vec3(0.2f, 4, 0), 0.4f, 0.6f},
                                                     Vec3(0, -3, 0),
                                                     {Vec3(0, 1, 0), 0.4f, 0.6f}},
                                           SweepCase{"diagonally onto the round end",
                                                     {Vec3(-1.5f, 3.5f, 0.2f), 0.3f, 0.5f},
                                                     Vec3(2, -2, 0),
                                                     {Vec3(0, 1, 0), 0.4f, 0.6f}},
                                           SweepCase{"passing over it",
                                                     {Vec3(-2, 4, 0), 0.4f, 0.6f},
                                                     Vec3(4, 0, 0),
                                                     {Vec3(0, 1, 0), 0.4f, 0.6f}},
                                           SweepCase{"passing beside it",
                                                     {Vec3(-2, 1, 1), 0.4f, 0.6f},
                                                     Vec3(4, 0, 0),
                                                     {Vec3(0, 1, 0), 0.4f, 0.5f}},
                                           SweepCase{"stopping short",
                                                     {Vec3(0, 1, 0), 0.4f, 0.6f},
                                                     Vec3(1, 0, 0),
                                                     {Vec3(2, 1, 0), 0.4f, 0.6f}}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(UprightCapsuleTest, AMoverInContactIsStoppedOnlyWhenItPushesIn) {
    const UprightCapsule still{Vec3(0, 1, 0), 0.4f, 0.6f};
    const UprightCapsule touching{Vec3(0.8f, 1, 0), 0.4f, 0.6f};
    const UprightCapsule inside{Vec3(0.6f, 1, 0), 0.4f, 0.6f};
    for (const UprightCapsule& mover : {touching, inside}) {
        const auto into = sweepCapsule(mover, Vec3(-0.1f, 0, 0), still);
        ASSERT_TRUE(into.has_value());
        EXPECT_EQ(into->fraction, 0.0f);
        EXPECT_GT(into->normal.x, 0.99f);
        EXPECT_FALSE(sweepCapsule(mover, Vec3(0.1f, 0, 0), still).has_value());
        EXPECT_FALSE(sweepCapsule(mover, Vec3(0, 0, 0.1f), still).has_value());
    }
}

TEST(UprightCapsuleTest, GapsBetweenCapsules) {
    const struct {
        UprightCapsule a, b;
        float distance;
        Vec3 normal;
    } cases[] = {
        {{Vec3(2, 1, 0), 0.4f, 0.6f}, {Vec3(0, 1, 0), 0.4f, 0.6f}, 1.2f, Vec3(1, 0, 0)},
        {{Vec3(0, 1.5f, 1), 0.4f, 0.6f}, {Vec3(0, 1, 0), 0.4f, 0.6f}, 0.2f, Vec3(0, 0, 1)},
        {{Vec3(0, 5, 0), 0.4f, 0.6f}, {Vec3(0, 1, 0), 0.5f, 0.6f}, 1.9f, Vec3(0, 1, 0)},
        {{Vec3(0.5f, 1, 0), 0.4f, 0.6f}, {Vec3(0, 1, 0), 0.4f, 0.6f}, -0.3f, Vec3(1, 0, 0)},
    };
    for (const auto& c : cases) {
        const CapsuleGap gap = capsuleGap(c.a, c.b);
        EXPECT_NEAR(gap.distance, c.distance, 1e-5f);
        EXPECT_NEAR(glm::length(gap.normal - c.normal), 0.0f, 1e-5f);
    }
}

// --- the same walks, fast and reference --------------------------------------------------------

// One frame of a scripted walk: the motion for a character given where it stands.
using Script = std::function<Vec3(int frame, const MoveResult& last)>;

struct WalkCase {
    const char* what;
    std::function<TerrainDesc()> terrain;
    std::function<void(PhysicsWorld&)> obstacles;
    std::vector<Vec3> starts;        // the first walks, the others stand
    std::function<Script()> script;  // one per world: a script keeps its own state
    int frames;
    // Metres between the two ways' feet, every frame. Against other characters Bullet's sweeps
    // stop about a millimetre short and turn a few tenths of a degree off the closed form, so
    // where a slide along one ends the two may part by up to the mover's 1 cm skin; a walk
    // from one slide into the next adds those up.
    float tolerance;
};

// Walks the same script in a world per way and compares every frame.
void walkBothWays(const WalkCase& c) {
    BulletPhysics fast;
    BulletPhysics reference;
    reference.setReferenceMover(true);
    std::vector<ColliderId> fastIds, referenceIds;
    for (BulletPhysics* physics : {&fast, &reference}) {
        physics->setTerrain(c.terrain());
        if (c.obstacles) c.obstacles(*physics);
        auto& ids = physics == &fast ? fastIds : referenceIds;
        for (const Vec3& start : c.starts) {
            const ColliderId id = physics->createCharacter(animal(start));
            physics->moveCharacter(id, Vec3(0, -0.01f, 0));
            ids.push_back(id);
        }
    }
    const Script fastScript = c.script();
    const Script referenceScript = c.script();
    MoveResult lastFast, lastReference;
    int sideHitsFast = 0, sideHitsReference = 0;
    for (int frame = 0; frame < c.frames; ++frame) {
        lastFast = fast.moveCharacter(fastIds[0], fastScript(frame, lastFast));
        lastReference =
            reference.moveCharacter(referenceIds[0], referenceScript(frame, lastReference));
        fast.step();
        reference.step();
        sideHitsFast += lastFast.hitSide;
        sideHitsReference += lastReference.hitSide;
        ASSERT_LE(glm::length(lastFast.position - lastReference.position), c.tolerance)
            << c.what << ", frame " << frame;
        ASSERT_EQ(lastFast.grounded, lastReference.grounded) << c.what << ", frame " << frame;
        if (const auto ground = fast.terrainHeight(lastFast.position.x, lastFast.position.z)) {
            ASSERT_GE(lastFast.position.y, *ground - 1e-5f) << c.what << ", frame " << frame;
        }
    }
    // Close to a wall the two ways may disagree about a frame's graze, never about the walk.
    EXPECT_NEAR(sideHitsFast, sideHitsReference, c.frames / 50 + 1) << c.what;
}

class FastPathWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(FastPathWalkTest, EndsWhereTheReferenceEnds) {
    walkBothWays(GetParam());
}

// Heading changes every 40 frames, speed between a walk and a sprint, with gravity.
std::function<Script()> wander(float speed) {
    return [speed] {
        auto dice = std::make_shared<Dice>();
        auto heading = std::make_shared<float>(0.0f);
        auto fall = std::make_shared<float>(0.0f);
        return Script([=](int frame, const MoveResult& last) {
            if (frame % 40 == 0) *heading = dice->range(0, 6.2831853f);
            *fall = last.grounded ? -0.02f : std::max(*fall - 0.01f, -0.5f);
            return Vec3(std::cos(*heading) * speed, *fall, std::sin(*heading) * speed);
        });
    };
}

std::function<Script()> straight(const Vec3& perFrame) {
    return [perFrame] { return Script([=](int, const MoveResult&) { return perFrame; }); };
}

void cratesAndWalls(PhysicsWorld& physics) {
    box(physics, Vec3(14, 1.5f, 20), Vec3(0.5f, 1.5f, 6));  // a wall
    box(physics, Vec3(20, 0.15f, 14), Vec3(2, 0.15f, 2));   // a kerb, stepped onto
    box(physics, Vec3(24, 0.5f, 22), Vec3(1, 0.5f, 1));     // a crate, too high
    box(physics, Vec3(18, 0.6f, 26), Vec3(0.3f, 0.6f, 0.3f));
}

TerrainDesc flat() {
    return test::flatTerrain();
}

TerrainDesc hills() {
    return test::sampledTerrain(41, 41, 1.0f, Vec3(0.0f), [](float x, float z) {
        return 1.2f * std::sin(0.35f * x) * std::cos(0.3f * z) + 0.02f * x;
    });
}

TerrainDesc steepHills() {
    return test::sampledTerrain(41, 41, 1.0f, Vec3(0.0f), [](float x, float z) {
        return 4.0f * std::sin(0.6f * x) * std::cos(0.5f * z);
    });
}

INSTANTIATE_TEST_SUITE_P(
    CharacterFastPath, FastPathWalkTest,
    ::testing::Values(
        WalkCase{"open hills", hills, nullptr, {Vec3(20, 3, 20)}, wander(0.06f), 1200, 1e-5f},
        WalkCase{"into the cliff at an angle",
                 test::slopeTerrain,
                 nullptr,
                 {Vec3(30, 4, 5)},
                 straight(Vec3(0.05f, -0.02f, 0.05f)),
                 200,
                 1e-5f},
        WalkCase{"among walls, kerbs and crates",
                 flat,
                 cratesAndWalls,
                 {Vec3(20, 0.5f, 20)},
                 wander(0.08f),
                 1500,
                 2e-3f},
        WalkCase{"into another character",
                 flat,
                 nullptr,
                 {Vec3(6, 0, 10), Vec3(9, 0, 10.3f)},
                 straight(Vec3(0.05f, -0.02f, 0)),
                 120,
                 0.015f},
        WalkCase{"through a standing herd",
                 flat,
                 nullptr,
                 {Vec3(4, 0, 19.7f), Vec3(10, 0, 20.5f), Vec3(12, 0, 19.2f), Vec3(15, 0, 20),
                  Vec3(15.9f, 0, 20.1f)},
                 straight(Vec3(0.06f, -0.02f, 0.005f)),
                 300,
                 0.04f},
        WalkCase{"long strides over steep hills",
                 steepHills,
                 nullptr,
                 {Vec3(20, 6, 20)},
                 wander(1.2f),
                 400,
                 1e-5f}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), ',', '_');
        return name;
    });

TEST(CharacterFastPathTest, ObstaclesThatMoveOrAppearAreMetWhereTheyAreNow) {
    BulletPhysics physics;
    physics.setTerrain(test::flatTerrain());
    // A gate placed far away, then moved into the path; a wall made on the spot; a floor far
    // bigger than the grid keeps whole (the crate on it counts as well).
    const ColliderId gate = box(physics, Vec3(35, 1, 35), Vec3(0.5f, 1, 3));
    const ColliderId wolf = physics.createCharacter(animal(Vec3(4, 0, 10)));
    physics.setPose(gate, Vec3(8, 1, 10), Quat(1, 0, 0, 0));
    MoveResult last;
    for (int i = 0; i < 120; ++i)
        last = physics.moveCharacter(wolf, Vec3(0.05f, -0.02f, 0));
    EXPECT_NEAR(last.position.x, 7.5f - kRadius, 0.03f);
    EXPECT_TRUE(last.hitSide);

    physics.setPose(gate, Vec3(35, 1, 35), Quat(1, 0, 0, 0));
    box(physics, Vec3(12, 1, 10), Vec3(0.5f, 1, 3));
    for (int i = 0; i < 120; ++i)
        last = physics.moveCharacter(wolf, Vec3(0.05f, -0.02f, 0));
    EXPECT_NEAR(last.position.x, 11.5f - kRadius, 0.03f);

    BulletPhysics floorOnly;
    box(floorOnly, Vec3(0, -0.5f, 0), Vec3(5000, 0.5f, 5000));
    const ColliderId deer = floorOnly.createCharacter(animal(Vec3(100, 2, 100)));
    float fall = 0;
    for (int i = 0; i < 90; ++i) {
        fall -= 0.01f;
        last = floorOnly.moveCharacter(deer, Vec3(0.03f, fall, 0));
    }
    EXPECT_TRUE(last.grounded);
    EXPECT_NEAR(last.position.y, 0.0f, 0.02f);
}

// --- contacts ----------------------------------------------------------------------------------

using Pair = std::pair<std::uint64_t, std::uint64_t>;

Pair pairOf(const ContactEvent& event) {
    return {std::min(event.first.userData, event.second.userData),
            std::max(event.first.userData, event.second.userData)};
}

// A crowd milling about in a small square, and now and then one placed somewhere by hand: the
// touching pairs the events report are, after every step, exactly those within the contact
// distance, and every character on the ground touches it once.
TEST(CharacterFastPathTest, AMillingCrowdReportsEveryTouchAndOnlyThose) {
    BulletPhysics physics;
    physics.setTerrain(test::flatTerrain());  // userData 900
    constexpr int kCount = 160;
    std::vector<ColliderId> ids;
    Dice dice;
    for (int i = 0; i < kCount; ++i) {
        ids.push_back(physics.createCharacter(
            animal(Vec3(dice.range(12, 28), 0, dice.range(12, 28)), 1000 + i)));
    }
    std::set<Pair> touching;
    std::set<std::uint64_t> onGround;
    std::vector<float> headings(kCount, 0.0f);
    for (int frame = 0; frame < 150; ++frame) {
        for (int i = 0; i < kCount; ++i) {
            if (frame % 30 == i % 30) headings[i] = dice.range(0, 6.2831853f);
            // Every fifth character stands still this frame: moved and unmoved neighbours mix.
            if ((i + frame) % 5 == 0) continue;
            physics.moveCharacter(
                ids[i], Vec3(std::cos(headings[i]) * 0.04f, -0.02f, std::sin(headings[i]) * 0.04f));
        }
        if (frame % 25 == 0) {
            const int i = frame % kCount;
            physics.setPose(ids[i], Vec3(dice.range(12, 28), 0, dice.range(12, 28)),
                            Quat(1, 0, 0, 0));
        }
        for (const ContactEvent& event : physics.step()) {
            ASSERT_TRUE(event.kind == ContactKind::CollisionBegin ||
                        event.kind == ContactKind::CollisionEnd);
            const Pair pair = pairOf(event);
            const bool begin = event.kind == ContactKind::CollisionBegin;
            if (pair.first == 900 || pair.second == 900) {
                const std::uint64_t who = pair.first == 900 ? pair.second : pair.first;
                ASSERT_EQ(onGround.count(who), begin ? 0u : 1u) << "frame " << frame;
                begin ? (void)onGround.insert(who) : (void)onGround.erase(who);
                continue;
            }
            ASSERT_EQ(touching.count(pair), begin ? 0u : 1u) << "frame " << frame;
            begin ? (void)touching.insert(pair) : (void)touching.erase(pair);
        }
        std::set<Pair> expected;
        for (int a = 0; a < kCount; ++a) {
            for (int b = a + 1; b < kCount; ++b) {
                const Vec3 fa = physics.pose(ids[a])->position;
                const Vec3 fb = physics.pose(ids[b])->position;
                const UprightCapsule ca{fa + Vec3(0, 1, 0), kRadius, 1 - kRadius};
                const UprightCapsule cb{fb + Vec3(0, 1, 0), kRadius, 1 - kRadius};
                if (capsuleGap(ca, cb).distance < 0.02f) expected.insert({1000 + a, 1000 + b});
            }
        }
        ASSERT_EQ(touching, expected) << "frame " << frame;
    }
    EXPECT_FALSE(touching.empty());
    EXPECT_EQ(onGround.size(), static_cast<std::size_t>(kCount));
}

// The wolf's strike volume sweeping over animals that stand still, and an animal's own health
// volume carried with it into a standing wolf: the triggers find characters that are not in
// Bullet's world, from either side.
TEST(CharacterFastPathTest, MovingTriggersFindStandingCharactersAndCarriedOnesFindThem) {
    BulletPhysics physics;
    physics.setTerrain(test::flatTerrain());
    const ColliderId deerA = physics.createCharacter(animal(Vec3(10, 0, 10), 1));
    const ColliderId deerB = physics.createCharacter(animal(Vec3(14, 0, 10), 2));
    ColliderDesc paw;
    paw.shape = SphereShape{0.3f};
    paw.position = Vec3(5, 1, 10);
    paw.info.isTrigger = true;
    paw.info.userData = 50;
    const ColliderId strike = physics.createCollider(paw);
    physics.step();

    std::vector<std::pair<ContactKind, std::uint64_t>> seen;
    auto record = [&](ColliderId self) {
        for (const ContactEvent& event : physics.step()) {
            if (event.first.collider != self && event.second.collider != self) continue;
            if (event.other(self).userData == 900) continue;
            seen.push_back({event.kind, event.other(self).userData});
        }
    };
    for (int i = 0; i < 120; ++i) {
        physics.setPose(strike, Vec3(5 + 0.1f * i, 1, 10), Quat(1, 0, 0, 0));
        record(strike);
    }
    using Seen = std::vector<std::pair<ContactKind, std::uint64_t>>;
    EXPECT_EQ(seen, (Seen{{ContactKind::TriggerBegin, 1},
                          {ContactKind::TriggerEnd, 1},
                          {ContactKind::TriggerBegin, 2},
                          {ContactKind::TriggerEnd, 2}}));
    EXPECT_TRUE(physics.isValid(deerA) && physics.isValid(deerB));

    // The health volume rides on deer A as it walks into the standing wolf.
    seen.clear();
    const ColliderId wolf = physics.createCharacter(animal(Vec3(10, 0, 14), 7));
    ColliderDesc health;
    health.shape = SphereShape{0.7f};
    health.position = Vec3(10, 0.9f, 10);
    health.info.isTrigger = true;
    health.info.userData = 60;
    const ColliderId volume = physics.createCollider(health);
    for (int i = 0; i < 60; ++i) {
        const MoveResult r = physics.moveCharacter(deerA, Vec3(0, -0.02f, 0.05f));
        physics.setPose(volume, r.position + Vec3(0, 0.9f, 0), Quat(1, 0, 0, 0));
        record(volume);
    }
    EXPECT_EQ(seen, (Seen{{ContactKind::TriggerBegin, 1}, {ContactKind::TriggerBegin, 7}}));
    physics.destroyCollider(wolf);
    seen.clear();
    record(volume);
    EXPECT_EQ(seen, (Seen{{ContactKind::TriggerEnd, 7}}));
}

// A sphere trigger lowered a millimetre a frame onto rolling hills, at places where the ground
// under it slopes, curves or creases: it begins to touch the terrain when the surface first
// comes within its radius (the surface sampled every centimetre under it says where), and stops
// when lifted clear again.
TEST(CharacterFastPathTest, ASphereTriggerTouchesTheTerrainWhereItsSurfaceIs) {
    BulletPhysics physics;
    const ColliderId ground = physics.setTerrain(test::bumpyTerrain());
    const struct {
        float x, z, radius;
    } spots[] = {{0, 8, 0.3f}, {3.3f, 10.1f, 0.7f}, {6.05f, 12.95f, 0.5f}, {9.5f, 6, 1.2f}};
    for (const auto& spot : spots) {
        auto nearestSurface = [&](const Vec3& centre) {
            float best = 1e9f;
            for (float dx = -spot.radius - 0.05f; dx <= spot.radius + 0.05f; dx += 0.01f) {
                for (float dz = -spot.radius - 0.05f; dz <= spot.radius + 0.05f; dz += 0.01f) {
                    const auto h = physics.terrainHeight(centre.x + dx, centre.z + dz);
                    if (h) best = std::min(best, glm::length(Vec3(dx, *h - centre.y, dz)));
                }
            }
            return best;
        };
        ColliderDesc desc;
        desc.shape = SphereShape{spot.radius};
        // Started clear of the highest ground under it.
        float highest = -1e9f;
        for (float dx = -spot.radius; dx <= spot.radius; dx += 0.05f)
            for (float dz = -spot.radius; dz <= spot.radius; dz += 0.05f)
                highest = std::max(highest, *physics.terrainHeight(spot.x + dx, spot.z + dz));
        const float top = highest + spot.radius + 0.1f;
        desc.position = Vec3(spot.x, top, spot.z);
        desc.info.isTrigger = true;
        const ColliderId sphere = physics.createCollider(desc);
        physics.step();
        std::optional<float> began;
        for (int mm = 0; mm < 3000 && !began; ++mm) {
            const Vec3 at(spot.x, top - 0.001f * mm, spot.z);
            physics.setPose(sphere, at, Quat(1, 0, 0, 0));
            for (const ContactEvent& event : physics.step()) {
                if (event.kind == ContactKind::TriggerBegin &&
                    event.other(sphere).collider == ground)
                    began = at.y;
            }
        }
        ASSERT_TRUE(began.has_value()) << spot.x << ", " << spot.z;
        EXPECT_NEAR(nearestSurface(Vec3(spot.x, *began, spot.z)), spot.radius, 3e-3f)
            << spot.x << ", " << spot.z;
        physics.setPose(sphere, Vec3(spot.x, top, spot.z), Quat(1, 0, 0, 0));
        const auto lifted = physics.step();
        ASSERT_EQ(lifted.size(), 1u);
        EXPECT_EQ(lifted[0].kind, ContactKind::TriggerEnd);
        physics.destroyCollider(sphere);
        physics.step();
    }
}

// --- rays ----------------------------------------------------------------------------------------

// A ray at a character finds what the same ray finds at a capsule collider of the same size in
// the same place.
TEST(CharacterFastPathTest, RaysSeeCharactersAsBulletSeesCapsules) {
    const Vec3 foot(20, 0.5f, 20);
    BulletPhysics withCharacter;
    const ColliderId deer = withCharacter.createCharacter(animal(foot, 5));
    BulletPhysics withCapsule;
    ColliderDesc capsule;
    capsule.shape = CapsuleShape{kRadius, kHeight};
    capsule.position = foot + Vec3(0, kHeight / 2, 0);
    withCapsule.createCollider(capsule);

    const struct {
        const char* what;
        Vec3 origin, direction;
        float length;
    } rays[] = {
        {"down onto the top", Vec3(20.1f, 10, 20), Vec3(0, -1, 0), 20},
        {"sideways at the middle", Vec3(10, 1.5f, 20.2f), Vec3(1, 0, 0), 20},
        {"grazing the lower end", Vec3(10, 0.7f, 20.35f), Vec3(1, 0, 0), 20},
        {"diagonally from far away", Vec3(-60, 40, -50), Vec3(80, -39, 70.2f), 500},
        {"up from below", Vec3(20, -5, 20.1f), Vec3(0, 1, 0), 10},
        {"missing it", Vec3(10, 1.5f, 21), Vec3(1, 0, 0), 20},
        {"too short", Vec3(10, 1.5f, 20), Vec3(1, 0, 0), 9},
    };
    for (const auto& ray : rays) {
        const auto a = withCharacter.raycast(ray.origin, ray.direction, ray.length, kAllLayers);
        const auto b = withCapsule.raycast(ray.origin, ray.direction, ray.length, kAllLayers);
        ASSERT_EQ(a.has_value(), b.has_value()) << ray.what;
        if (!a) continue;
        EXPECT_NEAR(a->distance, b->distance, 1e-3f) << ray.what;
        EXPECT_NEAR(glm::length(a->point - b->point), 0.0f, 1e-3f) << ray.what;
        // Bullet's ray against a round shape is an iterative cast: its normal is a few tenths
        // of a degree off the exact one.
        EXPECT_GT(glm::dot(a->normal, b->normal), 0.998f) << ray.what;
        EXPECT_EQ(a->collider, deer) << ray.what;
        EXPECT_EQ(a->userData, 5u) << ray.what;
    }
}

TEST(CharacterFastPathTest, RaysFindTheNearestCharacterOnTheirLayersOnly) {
    BulletPhysics physics;
    physics.setTerrain(test::flatTerrain());
    // A row of deer along x, each on its own layer; a wall behind the first few.
    std::vector<ColliderId> row;
    for (int i = 0; i < 8; ++i) {
        CharacterDesc desc = animal(Vec3(5.0f + 4.0f * i, 0, 20), 100 + i);
        desc.info.layer = static_cast<std::uint32_t>(i);
        row.push_back(physics.createCharacter(desc));
    }
    ColliderDesc wall;
    wall.shape = BoxShape{Vec3(0.2f, 1, 2)};
    wall.position = Vec3(15, 1, 20);
    wall.info.layer = 10;
    wall.info.userData = 77;
    physics.createCollider(wall);
    const Vec3 from(0, 1, 20);
    const Vec3 along(1, 0, 0);
    EXPECT_EQ(physics.raycast(from, along, 100, kAllLayers)->userData, 100u);
    // Past the first three deer's layers, the wall stops the ray before the fourth deer.
    const std::uint32_t notFirstThree = kAllLayers & ~0b111u;
    const auto fourth = physics.raycast(from, along, 100, notFirstThree);
    ASSERT_TRUE(fourth.has_value());
    EXPECT_EQ(fourth->userData, 77u);
    EXPECT_NEAR(fourth->distance, 14.8f, 1e-3f);
    const auto lastOnly = physics.raycast(Vec3(20, 1, 20), along, 1000, 1u << 7);
    ASSERT_TRUE(lastOnly.has_value());
    EXPECT_EQ(lastOnly->userData, 107u);
    EXPECT_NEAR(lastOnly->distance, 33.0f - 20.0f - kRadius, 1e-3f);
    // A disabled deer is not there; one moved away is seen where it is now.
    physics.setEnabled(row[0], false);
    EXPECT_EQ(physics.raycast(from, along, 100, kAllLayers)->userData, 101u);
    physics.setPose(row[1], Vec3(30, 0, 30), Quat(1, 0, 0, 0));
    EXPECT_EQ(physics.raycast(from, along, 100, 1u << 1), std::nullopt);
    EXPECT_EQ(physics.raycast(Vec3(30, 10, 30), Vec3(0, -1, 0), 20, 1u << 1)->userData, 101u);
}

}  // namespace
}  // namespace tp
