// The player's wolf: steered by the joystick relative to its camera, kept on the hills by its
// character mover, striking with a paw that is out only while it strikes, and dying once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/animal/animal_character.h"
#include "engine/input/current_joystick.h"
#include "engine/input/input_joystick.h"
#include "engine/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/terrain.h"
#include "engine/trace.h"
#include "tests/engine/physics/case_name.h"
#include "tests/engine/physics/physics_scene.h"
#include "tests/support/log_capture.h"

namespace tp {
namespace {

using physics_test::ContactProbe;
using physics_test::enter;
using physics_test::exit;
using physics_test::Heard;
using Heards = std::vector<Heard>;

// Stands in for the level: counts the failures the wolf's death reports.
class FailureCounter : public Component {
  public:
    int failures = 0;
    // Registering the method under "Fail" lets it be called by name, without the caller knowing
    // this test type.
    static void describe(TypeBuilder<FailureCounter>& t) {
        t.method("Fail", &FailureCounter::fail);
    }
    void fail() { ++failures; }
};

// Holds one world, a joystick that reads that world's input, and pointers to the wolf. A test
// loads a scene, binds the pointers, usually lets the wolf land, then writes to world.input() and
// steps frames.
class WolfTest : public physics_test::PhysicsSceneTest {
  protected:
    // FailureCounter has to be registered before a scene is loaded, because the hills scene's
    // /Level object carries one and the loader must know the type by then.
    WolfTest() {
        types().add<FailureCounter>("FailureCounter");
        // Buttons go into the input state at the start of a frame, as the window's do.
        world.addHook(World::Phase::PreFrame, [this] {
            // Names queued by a test are pressed inside the next frame, so the press is there when
            // that frame's updates run.
            for (std::string& name : pressNext)
                world.input().press(std::move(name));
            // Each queued name is good for one frame. Left in the list, the moved-from strings
            // would be pressed again on every later frame.
            pressNext.clear();
        });
    }

    // The ASSERT macros need a function returning void, so the loaded objects are handed to the
    // test through members.
    void loadHills() {
        ASSERT_EQ(physics_test::loadFixture(world, "wolf_on_hills.json"), "");
        bind();
    }
    // Must follow a successful load, since it looks the wolf up by path. Tests that load their own
    // scene text call it directly.
    void bind() {
        wolfObject = find("/Wolf");
        ASSERT_NE(wolfObject, nullptr);
        wolf = wolfObject->getComponent<AnimalCharacter>();
        ASSERT_NE(wolf, nullptr);
    }
    // Lets the wolf fall onto the ground and settle.
    void land() {
        // 90 frames are 1.5 s at 60 frames a second.
        step(90);
        ASSERT_TRUE(wolfObject->getComponent<CharacterMover>()->isGrounded());
    }
    // The object's origin is at the wolf's feet, which is why its height can be compared directly
    // with the terrain's.
    Vec3 foot() const { return wolfObject->position(); }

    InputJoystick stick{world};
    // Declared after the stick it refers to: members are destroyed in reverse order, so the scope
    // ends while the stick still exists.
    JoystickScope stickScope{stick};
    std::vector<std::string> pressNext;
    SceneObject* wolfObject = nullptr;
    AnimalCharacter* wolf = nullptr;
};

// One camera heading and stick push, with the outcome in world space: expectedDirection is a unit
// vector and expectedSpeed is in metres per second.
struct SteerCase {
    const char* what;
    std::optional<float> cameraYaw;  // degrees; none for no camera
    Vec2 stick;
    Vec3 expectedDirection;
    float expectedSpeed;
};

class WolfSteeringTest : public WolfTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(WolfSteeringTest, MovesAlongTheCamerasFlattenedAxesAndFacesItsWay) {
    const SteerCase& c = GetParam();
    ASSERT_EQ(physics_test::loadSceneText(world, R"({"objects": [
        {"name": "Ground", "components": [{"type": "Terrain",
                                           "fields": {"origin": [-64, 0, -64]}}]},
        {"name": "Camera", "transform": {"position": [0, 5, -5], "rotation": [30, 0, 0]}},
        {"name": "Wolf", "tag": "Player", "transform": {"position": [0, 0.5, 0]},
         "components": [{"type": "CharacterMover", "fields": {"height": 1.2}},
                        {"type": "AnimalCharacter", "fields": {"camera": "/Camera"}}]}]})"),
              "");
    bind();
    SceneObject* camera = find("/Camera");
    if (c.cameraYaw) {
        // Pitched down as a follow camera is; only its heading may matter.
        camera->setEulerAngles(Vec3(30, *c.cameraYaw, 0));
    } else {
        // With no camera to steer by, the stick's axes are taken as the world's x and z.
        wolf->setCamera(nullptr);
    }
    // Landing comes before the start position is noted, so the fall and settling are not counted
    // as movement.
    land();
    const Vec3 start = foot();
    // The stick value stays in the input state until it is changed, so setting it once holds it
    // for all the frames below.
    world.input().joystick = c.stick;
    // 60 frames are one second, so the distance moved in metres can be compared with a speed in
    // metres per second.
    step(60);
    Vec3 moved = foot() - start;
    moved.y = 0;
    // The dot product is the distance covered along the expected direction. With moved = (2, 0, 0)
    // and direction (1, 0, 0) it is 2.
    EXPECT_NEAR(glm::dot(moved, c.expectedDirection), c.expectedSpeed, 0.02f) << c.what;
    // Taking the expected part away leaves the sideways drift, which has to be close to zero.
    // Without this check a wolf veering off at an angle could still pass the one above.
    EXPECT_NEAR(glm::length(moved - c.expectedDirection * glm::dot(moved, c.expectedDirection)),
                0.0f, 0.02f)
        << c.what;
    // Both are unit vectors, so the dot product is the cosine of the angle between them: above
    // 0.999 means less than 2.6 degrees off.
    EXPECT_GT(glm::dot(wolf->forward(), c.expectedDirection), 0.999f) << c.what;
    // 4 m/s is the full walking speed, so it separates the 2 m/s cases from the 8 m/s one.
    EXPECT_EQ(wolf->sprinting(), c.expectedSpeed > 4) << c.what;
}

// Yaw 90 turns the camera's forward from +z to +x. At yaw -90 it looks along -x, so pulling the
// stick back also moves the wolf along +x. Half a push gives 0.5 * 4 = 2 m/s, while a full push
// sprints at 8.
INSTANTIATE_TEST_SUITE_P(
    Camera, WolfSteeringTest,
    ::testing::Values(
        SteerCase{"camera ahead, half forward", 0.0f, Vec2(0, 0.5f), Vec3(0, 0, 1), 2.0f},
        SteerCase{"camera yawed 90, half forward", 90.0f, Vec2(0, 0.5f), Vec3(1, 0, 0), 2.0f},
        SteerCase{"camera turned round, half right", 180.0f, Vec2(0.5f, 0), Vec3(-1, 0, 0), 2.0f},
        SteerCase{"camera yawed -90, half back", -90.0f, Vec2(0, -0.5f), Vec3(1, 0, 0), 2.0f},
        SteerCase{"camera yawed 90, full forward sprints", 90.0f, Vec2(0, 1), Vec3(1, 0, 0), 8.0f},
        SteerCase{"no camera: the world's axes", std::nullopt, Vec2(0.5f, 0), Vec3(1, 0, 0), 2.0f}),
    physics_test::CaseName());

TEST_F(WolfTest, SprintsWhileTheSprintButtonIsPressed) {
    loadHills();
    land();
    // Half a push is not enough to sprint by itself, so a sprint seen below can come only from the
    // button.
    world.input().joystick = Vec2(0, 0.5f);
    step();
    EXPECT_FALSE(wolf->sprinting());
    pressNext.push_back("Sprint");
    step();
    EXPECT_TRUE(wolf->sprinting());
    // The queue was emptied in the frame before, so this frame has no press and the sprint ends at
    // once.
    step();
    EXPECT_FALSE(wolf->sprinting());
}

TEST_F(WolfTest, ReportsTheGroundSpeedItReallyCovers) {
    loadHills();
    land();
    EXPECT_NEAR(wolf->groundSpeed(), 0, 1e-3) << "settled";
    world.input().joystick = Vec2(0, 0.5f);
    step(30);
    EXPECT_NEAR(wolf->groundSpeed(), 2, 0.1) << "half of the 4 m/s walk";
    world.input().joystick = Vec2(0, 1);
    step(30);
    EXPECT_NEAR(wolf->groundSpeed(), 8, 0.4) << "a full push sprints";
    // A wall in its way: the stick still asks, the wolf stands, and so does its gait.
    SceneObject* wall = world.createObject("Wall");
    // The place is given in the wolf's own space, 1.2 m ahead and 0.6 m up, so the wall is in the
    // way whichever direction the wolf faces.
    wall->setPosition(wolfObject->transformPoint(Vec3(0, 0.6f, 1.2f)));
    wall->addComponent<SphereCollider>()->setRadius(0.6f);
    step(30);
    // The stick is still at full push here. A speed worked out from the stick would read 8, so a
    // low value shows that it comes from the movement achieved.
    EXPECT_LT(wolf->groundSpeed(), 1.0f);
    world.input().joystick = Vec2(0, 0);
    step(2);
    EXPECT_NEAR(wolf->groundSpeed(), 0, 1e-3);
}

TEST_F(WolfTest, StaysOnTheHillsWhileItRunsAbout) {
    loadHills();
    land();
    const Terrain* terrain = Terrain::active();
    ASSERT_NE(terrain, nullptr);
    float lowest = foot().y;
    float highest = foot().y;
    // A 32 m square at full stick (8 m/s), then a slow diagonal.
    const std::vector<Vec2> legs = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {0.4f, 0.4f}};
    // Each leg lasts 240 frames, 4 s, which at 8 m/s makes 32 m. The four full legs bring the wolf
    // back near its start before the diagonal begins.
    for (const Vec2& leg : legs) {
        world.input().joystick = leg;
        for (int frame = 0; frame < 240; ++frame) {
            step();
            // Checked after every frame, so that a short hop or dip cannot hide between samples.
            // ASSERT stops at the first bad frame instead of reporting up to 1200 of them.
            ASSERT_NEAR(foot().y, terrain->sampleHeight(foot()), 0.05f)
                << "leg " << leg.x << ", " << leg.y << ", frame " << frame;
            lowest = std::min(lowest, foot().y);
            highest = std::max(highest, foot().y);
        }
    }
    EXPECT_GT(highest - lowest, 0.5f);  // it really went up and down
}

TEST_F(WolfTest, ThePawIsOutOnlyWhileStrikingAndTheCooldownHolds) {
    loadHills();
    land();
    // Created before the first strike, so that the strike's event is among those it records.
    TraceRecorder recorder;
    SceneObject* paw = wolf->attackVolume();
    ASSERT_NE(paw, nullptr);
    EXPECT_EQ(paw->name(), "L Hand");
    EXPECT_FALSE(paw->activeSelf());

    // A deer just in front of the wolf, where the paw reaches.
    SceneObject* deer = world.createObject("Deer");
    deer->setTag("Enemy");
    deer->setPosition(wolfObject->transformPoint(Vec3(0, 0.6f, 1.3f)));
    deer->addComponent<SphereCollider>();
    deer->addComponent<ContactProbe>();
    const Heards& deerHeard = deer->getComponent<ContactProbe>()->heard;
    // Ten frames beside the deer with the paw in: the wolf's body alone must not count as a
    // contact.
    step(10);
    EXPECT_TRUE(deerHeard.empty());

    pressNext.push_back("Attack");
    step();
    EXPECT_TRUE(paw->activeSelf());
    // The size is asserted, not just expected, because the next line indexes the first event.
    ASSERT_EQ(recorder.named("player_attack").size(), 1u);
    EXPECT_EQ(recorder.named("player_attack")[0].text("path"), "/Wolf/L Hand");
    // With the strike's own frame this makes 18 frames, and 18 / 60 = 0.3 s. The paw has
    // overlapped the deer for many frames by now, yet the deer hears a single enter.
    step(17);  // 0.3 s after the strike
    EXPECT_TRUE(paw->activeSelf());
    EXPECT_EQ(deerHeard, (Heards{enter("Untagged", "L Hand")}));
    // 24 frames, 0.4 s. Putting the paw away ends the contact, so the deer hears an exit though
    // neither animal moved.
    step(6);  // 0.4 s
    EXPECT_FALSE(paw->activeSelf());
    EXPECT_EQ(deerHeard, (Heards{enter("Untagged", "L Hand"), exit("Untagged", "L Hand")}));

    step(3);  // 0.45 s: still cooling down
    pressNext.push_back("Attack");
    step();
    EXPECT_FALSE(paw->activeSelf());
    // A direct call is refused just as the button press was, and a refused strike leaves no trace
    // event.
    EXPECT_FALSE(wolf->attack());
    EXPECT_EQ(recorder.named("player_attack").size(), 1u);
    // 38 frames since the strike. The cooldown therefore ends somewhere after frame 28, where the
    // strike was refused, and by frame 38.
    step(10);  // 0.63 s
    // Called directly, the strike takes effect inside the call: the paw is out before another
    // frame runs.
    EXPECT_TRUE(wolf->attack());
    EXPECT_TRUE(paw->activeSelf());
    step(2);
    EXPECT_EQ(recorder.named("player_attack").size(), 2u);
    // The third contact is the second strike's enter. Its exit has not come yet, as the paw is
    // still out.
    EXPECT_EQ(deerHeard.size(), 3u);
}

TEST_F(WolfTest, DeathCallsTheLevelOnceAndStopsTheWolfUntilRevived) {
    loadHills();
    land();
    TraceRecorder recorder;
    auto* level = find("/Level")->getComponent<FailureCounter>();
    EXPECT_EQ(wolf->statValue("Health"), 100.0f);
    EXPECT_EQ(wolf->statMax("Health"), 100.0f);

    wolf->applyDamage(60);
    EXPECT_EQ(wolf->statValue("Health"), 40.0f);
    EXPECT_EQ(level->failures, 0);
    // 40 - 60 would be -20, but health stops at 0.
    wolf->applyDamage(60);
    EXPECT_EQ(wolf->statValue("Health"), 0.0f);
    EXPECT_TRUE(wolf->isDead());
    // Damage to a dead wolf is ignored, so the failure and the death event stay at one each.
    wolf->applyDamage(10);
    EXPECT_EQ(level->failures, 1);
    EXPECT_EQ(recorder.named("player_died").size(), 1u);

    // Dead: no movement, no strikes.
    world.input().joystick = Vec2(0, 0.5f);
    const Vec3 where = foot();
    step(30);
    // Only x and z are compared, so a change of height would not count as walking.
    EXPECT_NEAR(glm::length(Vec2(foot().x - where.x, foot().z - where.z)), 0.0f, 1e-4f);
    EXPECT_FALSE(wolf->attack());

    // Refilling the health ends the death but does not give the wolf its movement back. The stick
    // has been pushed all along, and the wolf still stands until its modes are enabled again.
    wolf->resetStat("Health");
    EXPECT_EQ(wolf->statValue("Health"), 100.0f);
    EXPECT_FALSE(wolf->isDead());
    step(30);
    EXPECT_NEAR(glm::length(Vec2(foot().x - where.x, foot().z - where.z)), 0.0f, 1e-4f);
    wolf->setModesEnabled(true);
    step(30);
    // 30 frames at 2 m/s cover about 1 m.
    EXPECT_GT(foot().z - where.z, 0.9f);

    // A second death is a second failure.
    wolf->applyDamage(500);
    EXPECT_EQ(level->failures, 2);
}

// A way of making the wolf immune. A plain function pointer is enough, because the lambdas below
// capture nothing.
struct ShieldCase {
    const char* what;
    void (*shield)(AnimalCharacter&);
};

class WolfShieldTest : public WolfTest, public ::testing::WithParamInterface<ShieldCase> {};

TEST_P(WolfShieldTest, DamageIsIgnored) {
    loadHills();
    GetParam().shield(*wolf);
    // Five times the full health, so the wolf would certainly die if any of the usual damage got
    // through.
    wolf->applyDamage(500);
    EXPECT_EQ(wolf->statValue("Health"), 100.0f) << GetParam().what;
    EXPECT_FALSE(wolf->isDead()) << GetParam().what;
}

// The first case switches off the one stat, the second the wolf's stats as a whole. Either must
// leave the health at its full 100, still readable.
INSTANTIATE_TEST_SUITE_P(
    Wolf, WolfShieldTest,
    ::testing::Values(
        ShieldCase{"health inactive", [](AnimalCharacter& w) { w.setStatActive("Health", false); }},
        ShieldCase{"stats disabled", [](AnimalCharacter& w) { w.setStatsEnabled(false); }}),
    physics_test::CaseName());

TEST_F(WolfTest, UnknownStatsAnswerZeroAndAreLoggedOnce) {
    loadHills();
    auto warnings = test::LogCapture::only(LogLevel::Warning);
    EXPECT_EQ(wolf->statValue("Stamina"), 0.0f);
    EXPECT_EQ(wolf->statMax("Stamina"), 0.0f);
    wolf->resetStat("Stamina");
    // Three calls have asked for "Stamina" by now, its value, its maximum and its reset, and
    // together they give one warning.
    EXPECT_EQ(warnings.countContaining("Stamina"), 1);
    EXPECT_EQ(wolf->statValue("health"), 0.0f);  // names are exact
}

}  // namespace
}  // namespace tp
