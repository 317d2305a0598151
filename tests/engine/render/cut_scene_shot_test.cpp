// CutSceneShot on a small scene stepped on the fixed clock: a camera tagged MainCamera chasing a
// "Player" with its ChaseCamera, a focus, and the shot's object, inactive until the test turns
// it on as a level's script does.
#include "engine/render/cut_scene_shot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/register_physics.h"
#include "engine/render/chase_camera.h"
#include "engine/scene_object.h"
#include "engine/ui/register_ui.h"
#include "engine/world.h"
#include "tests/support/log_capture.h"
#include "tests/support/scene_loading.h"

namespace tp {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The player at the origin facing +z (so the chase view sits at (0, 3.5, -7)), the focus 20 m
// to its right. shotFields are the shot's fields; extra objects go after the others.
std::string sceneText(const std::string& shotFields, const std::string& extra = "") {
    return R"({"objects": [
      {"name": "Player", "tag": "Player"},
      {"name": "Rig", "tag": "MainCamera",
       "components": [{"type": "Camera"}, {"type": "ChaseCamera"}]},
      {"name": "Focus", "transform": {"position": [20, 0, 0]}},
      {"name": "Shot", "active": false,
       "components": [{"type": "CutSceneShot", "fields": {)" +
           shotFields + "}}]}" + extra + "]}";
}

Vec3 flat(Vec3 v) {
    v.y = 0;
    return v;
}

// Heading of a level direction in degrees, 0 along +z, growing towards +x.
float headingOf(const Vec3& v) {
    return glm::degrees(std::atan2(v.x, v.z));
}

float turnBetween(float from, float to) {
    return std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
}

class CutSceneShotTest : public ::testing::Test {
  protected:
    void load(const std::string& shotFields, const std::string& extra = "") {
        registerUiTypes();
        registerPhysicsTypes();
        ChaseCamera::registerType();
        CutSceneShot::registerType();
        ASSERT_EQ(test::loadSceneText(world, sceneText(shotFields, extra), "shot.json"), "");
        rig = world.findByPath("/Rig");
        shot = world.findByPath("/Shot");
        chase = rig->getComponent<ChaseCamera>();
        step();  // the chase camera snaps into place behind the player
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world.step(kFrame);
    }
    Vec3 focusAt() const { return world.findByPath("/Focus")->position(); }
    // The camera looks at the point.
    void expectLooksAt(const Vec3& point) const {
        const Vec3 wanted = glm::normalize(point - rig->position());
        const Vec3 forward = rig->forward();
        EXPECT_NEAR(forward.x, wanted.x, 1e-4f);
        EXPECT_NEAR(forward.y, wanted.y, 1e-4f);
        EXPECT_NEAR(forward.z, wanted.z, 1e-4f);
    }

    World world;
    SceneObject* rig = nullptr;
    SceneObject* shot = nullptr;
    ChaseCamera* chase = nullptr;
};

TEST_F(CutSceneShotTest, OrbitsTheFocusFromTheChaseViewsSideAtItsRate) {
    load(R"("focus": "/Focus", "radius": 9, "height": 4, "sweepDegrees": 60, "seconds": 4)");
    const Vec3 chaseView = rig->position();
    const float startHeading = headingOf(flat(chaseView - focusAt()));
    shot->setActive(true);
    EXPECT_FALSE(chase->enabled());
    // The first frame places the camera on the chase view's side; from then on it keeps its
    // distance and height and turns sweepDegrees per seconds, on past the sweep's end.
    step();
    int done = 0;
    for (int frames : {0, 30, 60, 240, 300}) {
        step(frames - done);
        done = frames;
        const double t = frames * kFrame;
        const Vec3 offset = rig->position() - focusAt();
        EXPECT_NEAR(glm::length(flat(offset)), 9.0f, 1e-3f) << t;
        EXPECT_NEAR(offset.y, 4.0f, 1e-4f) << t;
        EXPECT_NEAR(turnBetween(startHeading, headingOf(flat(offset))), 60.0 * t / 4.0, 1e-2) << t;
        expectLooksAt(focusAt());
    }
}

TEST_F(CutSceneShotTest, EndingTheShotHandsTheCameraBackToTheChase) {
    load(R"("focus": "/Focus")");
    const Vec3 chaseView = rig->position();
    shot->setActive(true);
    step(60);
    const Vec3 shotEnd = rig->position();
    shot->setActive(false);
    EXPECT_TRUE(chase->enabled());
    // The chase camera eases back from where the shot left it: closer, but not there yet.
    step();
    const float before = glm::distance(shotEnd, chaseView);
    const float after = glm::distance(rig->position(), chaseView);
    EXPECT_LT(after, before);
    EXPECT_GT(after, 0.5f * before);
    step(180);
    EXPECT_NEAR(glm::distance(rig->position(), chaseView), 0.0f, 1e-2f);
}

TEST_F(CutSceneShotTest, AChaseCameraSwitchedOffBeforeTheShotStaysOff) {
    load(R"("focus": "/Focus")");
    chase->setEnabled(false);
    shot->setActive(true);
    step();
    shot->setActive(false);
    EXPECT_FALSE(chase->enabled());
}

struct FallbackCase {
    const char* what;
    const char* fields;
    bool destroyFocus;  // the focus is destroyed once the shot has begun
};

class CutSceneShotFallback : public CutSceneShotTest,
                             public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(CutSceneShotFallback, LooksAtThePlayer) {
    const FallbackCase& c = GetParam();
    load(c.fields);
    SceneObject* player = world.findByPath("/Player");
    player->setPosition({-30, 0, 10});
    shot->setActive(true);
    if (c.destroyFocus) {
        step();
        world.destroy(world.findByPath("/Focus"));
    }
    step(2);
    auto* component = shot->getComponent<CutSceneShot>();
    EXPECT_EQ(component->focusObject(), player) << c.what;
    const Vec3 offset = rig->position() - player->position();
    EXPECT_NEAR(glm::length(flat(offset)), 9.0f, 1e-3f) << c.what;
    EXPECT_NEAR(offset.y, 4.0f, 1e-4f) << c.what;
    expectLooksAt(player->position());
}

INSTANTIATE_TEST_SUITE_P(Cases, CutSceneShotFallback,
                         ::testing::Values(FallbackCase{"no focus field", "", false},
                                           FallbackCase{"focus null", R"("focus": null)", false},
                                           FallbackCase{"focus destroyed", R"("focus": "/Focus")",
                                                        true}));

TEST_F(CutSceneShotTest, AFocusWhereTheCameraIsStartsBehindTheView) {
    load(R"("focus": "/Focus")");
    world.findByPath("/Focus")->setPosition(rig->position());
    const Vec3 forward = glm::normalize(flat(rig->forward()));
    shot->setActive(true);
    step();
    const Vec3 offset = rig->position() - focusAt();
    ASSERT_TRUE(std::isfinite(offset.x) && std::isfinite(offset.y) && std::isfinite(offset.z));
    EXPECT_NEAR(glm::length(flat(offset)), 9.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(glm::normalize(flat(offset)), forward), -1.0f, 1e-4f);
    expectLooksAt(focusAt());
}

TEST_F(CutSceneShotTest, RisesOverAHillInsteadOfEnteringIt) {
    // The shot starts 9 m from the focus towards the chase view, about (11.5, -3.0); a rock
    // 8 m high stands there, and the ground is flat beyond 4 m from it.
    load(R"("focus": "/Focus", "sweepDegrees": 60, "seconds": 4)",
         R"(, {"name": "Ground", "components": [{"type": "Terrain", "fields": {
               "width": 81, "depth": 81, "origin": [-40, 0, -40],
               "plateaus": [{"center": [11.5, -3], "radius": 3, "height": 8, "edge": 1}]}}]})");
    shot->setActive(true);
    step();
    EXPECT_NEAR(glm::distance(flat(rig->position()), Vec3{11.5f, 0, -3}), 0.0f, 0.2f);
    EXPECT_NEAR(rig->position().y, 8.0f + CutSceneShot::kGroundClearance, 1e-3f);
    expectLooksAt(focusAt());
    // Swung round 60 degrees, over flat ground again, it is back at its own height.
    step(240);
    EXPECT_NEAR(rig->position().y, 4.0f, 1e-3f);
}

TEST_F(CutSceneShotTest, BadValuesAreLoggedAndReplaced) {
    test::LogCapture log = test::LogCapture::only(LogLevel::Warning);
    load(R"("focus": "/Focus", "radius": -3, "seconds": 0)");
    shot->setActive(true);
    auto* component = shot->getComponent<CutSceneShot>();
    EXPECT_FLOAT_EQ(component->radius(), CutSceneShot::kMinRadius);
    EXPECT_FLOAT_EQ(component->seconds(), CutSceneShot::kDefaultSeconds);
    EXPECT_EQ(log.countContaining("cut scene shot /Shot: radius"), 1) << log.text();
    EXPECT_EQ(log.countContaining("cut scene shot /Shot: seconds"), 1) << log.text();
    step();
    EXPECT_NEAR(glm::length(flat(rig->position() - focusAt())), CutSceneShot::kMinRadius, 1e-4f);
}

}  // namespace
}  // namespace tp
