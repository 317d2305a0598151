// The wandering animal: where it aims, how it falls and stands on the ground, what makes it
// change its mind, and the draws behind its behaviour.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/audio_source.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/terrain.h"
#include "game/creatures/enemy.h"
#include "tests/game/creatures/combat_world.h"

namespace tp {
namespace {

using combat_test::CombatWorld;
using combat_test::finite;

// Measures against the active terrain at the object's own x and z, so other colliders such as a
// platform are ignored. It needs a loaded scene with a terrain, since the pointer is used
// unchecked.
float groundUnder(const SceneObject& o) {
    return Terrain::active()->sampleHeight(o.position());
}

TEST(Enemy, WandersInsideItsBoxAndStaysOnTheHills) {
    CombatWorld w("meadow.json");
    SceneObject* deer = w.at("/Deer");
    Enemy* enemy = w.component<Enemy>("/Deer");
    const Vec3 start = deer->position();
    ASSERT_GT(start.y - groundUnder(*deer), 3.0f) << "the deer starts in the air";

    bool landed = false;
    float landedAt = 0;
    std::set<std::pair<float, float>> targets;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        // Both are read before the step because the step may count the time down and draw a new
        // target. The check below needs the values as they stood when the frame began.
        const float thinkLeft = enemy->timethink;
        const Vec3 aim = enemy->targetPosition;
        w.frames(1);
        const float t = static_cast<float>(frame + 1) / 60.0f;
        // Targets change only when the think time ran out: the ground it walks on, touched
        // again and again on the hills, never re-targets it.
        if (thinkLeft > 0) {
            ASSERT_EQ(enemy->targetPosition.x, aim.x) << "re-targeted at " << t << " s";
            ASSERT_EQ(enemy->targetPosition.z, aim.z) << "re-targeted at " << t << " s";
        }
        // The box is relative to the start: 6 either way on x, but 4 back and 8 forward on z. The
        // 1e-4 absorbs float rounding in start plus offset.
        ASSERT_GE(enemy->targetPosition.x, start.x - 6 - 1e-4f) << "at " << t << " s";
        ASSERT_LE(enemy->targetPosition.x, start.x + 6 + 1e-4f) << "at " << t << " s";
        ASSERT_GE(enemy->targetPosition.z, start.z - 4 - 1e-4f) << "at " << t << " s";
        ASSERT_LE(enemy->targetPosition.z, start.z + 8 + 1e-4f) << "at " << t << " s";
        targets.insert({enemy->targetPosition.x, enemy->targetPosition.z});

        const float height = deer->position().y - groundUnder(*deer);
        ASSERT_GE(height, -1e-3f) << "through the ground at " << t << " s";
        // Landing is latched at the first height under 1 mm. From then on up to 5 cm is tolerated,
        // so small gaps on the slopes pass but a hop or a renewed fall does not.
        if (!landed && height < 1e-3f) {
            landed = true;
            landedAt = t;
        }
        if (landed) {
            ASSERT_LT(height, 0.05f) << "left the ground at " << t << " s";
        }
    }
    // Needed beside the time check: an animal that never landed would leave landedAt at 0 and pass
    // it.
    EXPECT_TRUE(landed);
    // 8 m at 90 m/s^2 scaled by its speed: well under a second.
    EXPECT_LT(landedAt, 1.0f);
    // Thinks come at most 2 s apart when drawn from 0.5 to 2 s, so 40 s gives about twenty
    // targets; more than 10 distinct ones leaves a wide margin.
    EXPECT_GT(targets.size(), 10u) << "it kept thinking";
    EXPECT_NE(deer->position(), start);
    EXPECT_LT(enemy->fallvelocity, 0.0f) << "the fall it built up stays";
}

TEST(Enemy, FirstFrameThinksAndActs) {
    CombatWorld w("meadow.json");
    Enemy* enemy = w.component<Enemy>("/Deer");
    // Taken before the first step, since the animal starts in the air and that step may already
    // move it.
    const Vec3 start = w.at("/Deer")->position();
    w.frames(1);
    EXPECT_EQ(enemy->startPosition, start);
    EXPECT_GE(enemy->timethink, 0.5f);
    EXPECT_LE(enemy->timethink, 2.0f);
    EXPECT_GE(enemy->targetPosition.x, start.x - 6);
    EXPECT_LE(enemy->targetPosition.x, start.x + 6);
    // These two stop the test on failure because the state indexes the three-entry arrays below.
    ASSERT_GE(enemy->state, 0);
    ASSERT_LE(enemy->state, 2);
    // The drawn state already shaped the first move.
    const float expectedSpeed[] = {2.0f, 3.0f, 4.0f};
    EXPECT_EQ(enemy->Speed, expectedSpeed[enemy->state]);
    const char* expectedClip[] = {"Walk", "Idle", "Run"};
    bool crossFaded = false;
    // The whole trace for the animal is searched, as another clip may also have been played in
    // this frame; one match with the drawn state is enough.
    for (const TraceEvent& e : w.named("clip_played", "path", "/Deer"))
        crossFaded = crossFaded || e.text("clip") == expectedClip[enemy->state];
    EXPECT_TRUE(crossFaded);
}

TEST(Enemy, DefaultBoxAimsAtTheFarCorner) {
    CombatWorld w("meadow.json");
    Enemy* enemy = w.component<Enemy>("/Deer");
    // With each minimum equal to its maximum the draw has a single outcome, so the target can be
    // compared exactly.
    enemy->minPositionX = enemy->maxPostionX = enemy->minPositionZ = enemy->maxPositionZ = 200;
    const Vec3 start = w.at("/Deer")->position();
    w.frames(1);
    EXPECT_EQ(enemy->targetPosition.x, start.x + 200);
    EXPECT_EQ(enemy->targetPosition.z, start.z + 200);
}

TEST(Enemy, StateDrawsCoverWalkStandAndRun) {
    CombatWorld w("meadow.json");
    Enemy* enemy = w.component<Enemy>("/Deer");
    enemy->AiDelayMin = enemy->AiDelayMax = 0;  // a think every frame
    std::map<int, int> seen;
    for (int i = 0; i < 300; ++i) {
        w.frames(1);
        ++seen[enemy->state];
    }
    // Checked before the loop below, whose seen[state] would insert a missing state with a count
    // of 0. An even draw gives about 100 of the 300 to each state, so 50 is a loose floor, and the
    // fixed seed makes the run repeatable.
    EXPECT_EQ(seen.size(), 3u);
    for (int state : {0, 1, 2})
        EXPECT_GT(seen[state], 50) << "state " << state;
}

// A bump re-targets inside the box around the start, pushed 2, 3 or 4 whole units further on
// each axis; the start counts, so an animal far from the world's centre stays in its corner.
TEST(Enemy, CollisionRetargetAddsTwoThreeOrFourBeyondTheBox) {
    CombatWorld w("corral.json");
    SceneObject* deer = w.at("/Deer");
    SceneObject* wall = w.at("/Wall");
    Enemy* enemy = w.component<Enemy>("/Deer");
    // Moved before the first frame, because the start position that every later target is measured
    // from is taken then.
    deer->setPosition({-5, 0, 7});
    w.frames(1);
    ASSERT_EQ(enemy->startPosition, Vec3(-5, 0, 7));
    std::set<int> xs, zs, states;
    for (int i = 0; i < 200; ++i) {
        // The contact is delivered directly, with no step in between, so each pass sees exactly
        // one re-target and the think time still holds its full 100.
        w.world.deliverContact(*deer, World::ContactKind::Collision,
                               Contact{wall, wall->tag(), wall->name()});
        // Takes off the start and this scene's box offset, 10 on x and 0 on z, leaving only the
        // push. A target x of 8 gives 8 - 5 = 3.
        const float x = enemy->targetPosition.x - (-5 + 10);
        const float z = enemy->targetPosition.z - 7;
        // Whole numbers are required before the casts below, which would otherwise cut a wrong 2.7
        // down to an accepted 2.
        ASSERT_EQ(x, std::round(x));
        ASSERT_EQ(z, std::round(z));
        xs.insert(static_cast<int>(x));
        zs.insert(static_cast<int>(z));
        states.insert(enemy->state);
        EXPECT_EQ(enemy->timethink, 100.0f);
    }
    EXPECT_EQ(xs, (std::set<int>{2, 3, 4}));
    EXPECT_EQ(zs, (std::set<int>{2, 3, 4}));
    EXPECT_EQ(states, (std::set<int>{0, 1, 2}));
}

TEST(Enemy, WallRetargetsButTheGroundItStandsOnDoesNot) {
    CombatWorld w("corral.json");
    Enemy* deer = w.component<Enemy>("/Deer");
    Enemy* goat = w.component<Enemy>("/Goat");
    w.frames(1);
    // The goat stands on its platform, the deer on the terrain; both landed and settle.
    goat->state = 1;
    deer->state = 1;
    const Vec3 goatTarget = goat->targetPosition;
    const Vec3 deerTarget = deer->targetPosition;
    w.seconds(3);
    EXPECT_TRUE(w.component<CharacterMover>("/Goat")->isGrounded());
    EXPECT_NEAR(w.at("/Goat")->position().y, 1.0f, 0.01f) << "on top of the platform";
    // A bump would add at least 2 on each axis, so unchanged targets after 3 s of standing show
    // that ground contact was not taken for one.
    EXPECT_EQ(goat->targetPosition.x, goatTarget.x);
    EXPECT_EQ(goat->targetPosition.z, goatTarget.z);
    EXPECT_EQ(deer->targetPosition.x, deerTarget.x);
    EXPECT_EQ(deer->targetPosition.z, deerTarget.z);

    // Walking toward x = 10, the deer meets the wall at x = 3.5.
    deer->state = 0;
    // The loop below runs while x is exactly 10, so any other value here would end it before the
    // deer had walked.
    ASSERT_EQ(deer->targetPosition.x, 10.0f);
    for (int frame = 0; frame < 60 * 6 && deer->targetPosition.x == 10.0f; ++frame)
        w.frames(1);
    // The loop stops at the first change, so this is the first bump's target: 10 plus 2 to 4 on x,
    // and 0 plus 2 to 4 on z.
    EXPECT_GE(deer->targetPosition.x, 12.0f);
    EXPECT_LE(deer->targetPosition.x, 14.0f);
    EXPECT_GE(deer->targetPosition.z, 2.0f);
    EXPECT_LE(deer->targetPosition.z, 4.0f);
    EXPECT_LT(w.at("/Deer")->position().x, 3.5f) << "the wall held it";
}

TEST(Enemy, StandingOnItsTargetKeepsItsHeadingAndStaysFinite) {
    for (int state : {0, 1, 2}) {
        SCOPED_TRACE("state " + std::to_string(state));
        CombatWorld w("meadow.json");
        SceneObject* deer = w.at("/Deer");
        Enemy* enemy = w.component<Enemy>("/Deer");
        // An empty box puts the target on the start itself, so the direction to it has no length;
        // normalizing that carelessly would spread NaN into position and rotation.
        enemy->minPositionX = enemy->maxPostionX = enemy->minPositionZ = enemy->maxPositionZ = 0;
        enemy->AiDelayMin = enemy->AiDelayMax = 1000;
        deer->setPosition({20, 0.5f, 20});
        // The first think draws a state of its own, so the wanted one is set after this frame. The
        // 1000 s delay then keeps another think from replacing it.
        w.frames(1);
        enemy->state = state;
        for (int frame = 0; frame < 180; ++frame) {
            w.frames(1);
            ASSERT_TRUE(finite(deer->position())) << "frame " << frame;
            ASSERT_TRUE(finite(deer->rotation())) << "frame " << frame;
            ASSERT_TRUE(finite(enemy->moveDirection)) << "frame " << frame;
        }
        // The test never sets a yaw, so 30 degrees is the heading the scene loaded with.
        EXPECT_NEAR(deer->eulerAngles().y, 30.0f, 1e-3f);
        EXPECT_NEAR(deer->position().x, 20.0f, 1e-3f);
        EXPECT_NEAR(deer->position().z, 20.0f, 1e-3f);
    }
}

TEST(Enemy, TurnsByThePlainAngleNumbers) {
    CombatWorld w("meadow.json");
    SceneObject* deer = w.at("/Deer");
    Enemy* enemy = w.component<Enemy>("/Deer");
    enemy->AiDelayMin = enemy->AiDelayMax = 1000;
    w.frames(1);
    enemy->state = 1;
    // Facing 350 degrees, aiming at 10 degrees: the yaw falls through 180 on its way.
    deer->setEulerAngles({0, 350, 0});
    const Vec3 p = deer->position();
    // Yaw 0 faces +z and grows toward +x, hence sine for x and cosine for z.
    const float aim = glm::radians(10.0f);
    enemy->targetPosition = p + 5.0f * Vec3(std::sin(aim), 0, std::cos(aim));
    w.frames(1);
    EXPECT_LT(deer->eulerAngles().y, 350.0f);
    // The plain difference is 10 - 350 = -340 degrees, and one frame covers a sixtieth of it,
    // about 5.67, giving 344.33. The short way round would have raised the yaw by about 0.33
    // instead.
    EXPECT_NEAR(deer->eulerAngles().y, 350.0f - 340.0f / 60.0f, 0.05f);
}

// Sounds at whole-second intervals from 1 to 49, both ends included. Many silent-bodied animals
// on one-second frames make the thousands of draws cheap.
TEST(Enemy, SoundIntervalsAreWholeSecondsFromOneToFortyNine) {
    CombatWorld w("meadow.json");
    for (int i = 0; i < 60; ++i) {
        SceneObject* animal = w.world.createObject("Caller" + std::to_string(i));
        animal->addComponent<AudioSource>();
        animal->addComponent<Enemy>();
    }
    SceneObject* mute = w.world.createObject("Mute");
    Enemy* muteEnemy = mute->addComponent<Enemy>();
    // Whole-second steps keep event times whole, so intervals compare exactly. At a mean of 25 s,
    // 60 animals over 3000 s make about 7200 draws, near 150 for each of the 49 values.
    for (int second = 0; second < 3000; ++second)
        w.world.step(1.0);
    std::map<std::string, double> last;
    std::set<int> intervals;
    for (const TraceEvent& e : w.trace.named("sound_played")) {
        const std::string source = e.text("source");
        // Keeps only paths that begin with /Caller, leaving out the scene's own animal.
        if (source.rfind("/Caller", 0) != 0) continue;
        // A caller's first sound has no predecessor and only opens its first interval.
        if (auto it = last.find(source); it != last.end()) {
            const double interval = e.t - it->second;
            ASSERT_EQ(interval, std::round(interval));
            intervals.insert(static_cast<int>(interval));
        }
        last[source] = e.t;
    }
    ASSERT_FALSE(intervals.empty());
    // The set is sorted, so its ends are the shortest and longest interval. With whole values from
    // 1 to 49, a size of 49 proves there is no gap.
    EXPECT_EQ(*intervals.begin(), 1);
    EXPECT_EQ(*intervals.rbegin(), 49);
    EXPECT_EQ(intervals.size(), 49u);
    // Without a source the loop runs on and plays nothing.
    EXPECT_FALSE(muteEnemy->sound);
    EXPECT_GT(w.world.routineCount(), 60u);
}

}  // namespace
}  // namespace tp
