/*
 * Checks where a Camera puts world points on the screen and which camera Camera::main() picks.
 * Projection depends on the screen's size, so those tests install a FixedScreen through a
 * ScreenScope before they ask for a point. A table moves and turns a camera in front of known
 * points, and a further test resizes the screen under an existing camera. The test of the main
 * camera changes active flags and tags in a loaded scene and asks again after each step.
 */
#include "engine/ui/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/screen.h"
#include "tests/engine/ui/ui_scene.h"

namespace tp {
namespace {

// Half the view across at 10 m ahead: tan(30 degrees) * 10 for the default 60 degree view.
const float kHalfHeightAt10 = std::tan(glm::radians(30.0f)) * 10;
// The 60 degrees are the vertical view, so the width follows from the aspect: about 5.77 * 16 / 9
// = 10.26.
const float kHalfWidthAt10 = kHalfHeightAt10 * 1280.0f / 720.0f;

struct ProjectCase {
    const char* what;
    Vec3 cameraPosition;
    Vec3 cameraEuler;  // degrees
    Vec3 point;
    Vec3 expected;  // screen pixels on 1280 x 720, y up; depth in metres
};

class WorldToScreen : public ::testing::TestWithParam<ProjectCase> {};

TEST_P(WorldToScreen, ProjectsOntoTheScreen) {
    const ProjectCase& c = GetParam();
    FixedScreen screen(1280, 720);
    ScreenScope scope(screen);
    World world;
    SceneObject* eye = world.createObject("Eye");
    eye->setPosition(c.cameraPosition);
    eye->setEulerAngles(c.cameraEuler);
    auto* camera = eye->addComponent<Camera>();
    const Vec3 p = camera->worldToScreenPoint(c.point);
    EXPECT_NEAR(p.x, c.expected.x, 0.01) << c.what;
    EXPECT_NEAR(p.y, c.expected.y, 0.01) << c.what;
    // Depth is in metres rather than pixels, hence the much tighter tolerance.
    EXPECT_NEAR(p.z, c.expected.z, 1e-4) << c.what;
}

// At 20 m the view is twice as wide as at 10 m, so the same sideways offset covers half as much of
// it: 640 + 640 / 2 = 960. A yaw of 90 degrees turns forward from +z to +x and right from +x to
// -z. A point straight behind still lands on the centre, so only the sign of the depth tells it
// from one ahead.
INSTANTIATE_TEST_SUITE_P(
    Table, WorldToScreen,
    ::testing::Values(
        ProjectCase{"straight ahead: the centre", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {640, 360, 10}},
        ProjectCase{"right edge", {0, 0, 0}, {0, 0, 0}, {kHalfWidthAt10, 0, 10}, {1280, 360, 10}},
        ProjectCase{"left edge", {0, 0, 0}, {0, 0, 0}, {-kHalfWidthAt10, 0, 10}, {0, 360, 10}},
        ProjectCase{"top edge", {0, 0, 0}, {0, 0, 0}, {0, kHalfHeightAt10, 10}, {640, 720, 10}},
        ProjectCase{"bottom edge", {0, 0, 0}, {0, 0, 0}, {0, -kHalfHeightAt10, 10}, {640, 0, 10}},
        ProjectCase{"twice as far, half as far off centre",
                    {0, 0, 0},
                    {0, 0, 0},
                    {kHalfWidthAt10, 0, 20},
                    {960, 360, 20}},
        ProjectCase{"behind: negative depth", {0, 0, 0}, {0, 0, 0}, {0, 0, -10}, {640, 360, -10}},
        ProjectCase{"moved and turned to face +x: ahead is the centre",
                    {100, 2, 0},
                    {0, 90, 0},
                    {110, 2, 0},
                    {640, 360, 10}},
        ProjectCase{"turned to face +x: its right is -z",
                    {100, 2, 0},
                    {0, 90, 0},
                    {110, 2, -kHalfWidthAt10},
                    {1280, 360, 10}},
        ProjectCase{"turned to face +x: a point at +x behind it",
                    {100, 2, 0},
                    {0, 90, 0},
                    {95, 2, 0},
                    {640, 360, -5}}));

TEST(Camera, ScreenAspectWidensTheView) {
    FixedScreen screen(1920, 1080);
    ScreenScope scope(screen);
    World world;
    auto* camera = world.createObject("Eye")->addComponent<Camera>();
    EXPECT_NEAR(camera->worldToScreenPoint({0, 0, 10}).x, 960, 0.01);
    screen.resize(720, 720);
    // On a square screen the view is as wide as it is high, so this point moves to the right edge.
    // At 1920 x 1080 it would be at 960 + 960 * 9 / 16 = 1500. The camera isn't touched in
    // between, so it has to use the current screen size on each call.
    EXPECT_NEAR(camera->worldToScreenPoint({kHalfHeightAt10, 0, 10}).x, 720, 0.01);
}

TEST(Camera, MainIsTheFirstActiveCameraTaggedMainCamera) {
    World world;
    ASSERT_EQ(ui_test::loadScene(world, R"({"objects": [
      {"name": "Off", "tag": "MainCamera", "active": false, "components": [{"type": "Camera"}]},
      {"name": "Minimap", "components": [{"type": "Camera"}]},
      {"name": "Disabled", "tag": "MainCamera", "components": [{"type": "Camera", "enabled": false}]},
      {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Spare", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})"),
              "");
    auto camera = [&world](const char* path) {
        return world.findByPath(path)->getComponent<Camera>();
    };
    // Off is inactive, Minimap lacks the tag and the Camera of Disabled is switched off, so the
    // search passes over all three.
    EXPECT_EQ(Camera::main(), camera("/Eye"));
    world.findByPath("/Off")->setActive(true);
    // Scene order decides, not the order of activation: Off is listed before Eye and takes over as
    // soon as it is active.
    EXPECT_EQ(Camera::main(), camera("/Off"));
    world.findByPath("/Off")->setActive(false);
    world.findByPath("/Eye")->setTag("Untagged");
    EXPECT_EQ(Camera::main(), camera("/Spare"));
    world.findByPath("/Spare")->setActive(false);
    // Minimap is still active, but an untagged camera is no fallback.
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace tp
