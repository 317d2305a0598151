// The on-screen marker of a task animal (a 100 x 100 icon on a 1920 x 1080 screen), the
// world-space bar that faces the camera, the picture of the chosen wolf and the receiver of
// the wolf's locomotion events.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/creatures/event_methods.h"
#include "game/creatures/location_marker.h"
#include "game/saved_state/game_prefs.h"
#include "tests/game/creature_utils/creature_world.h"

namespace tp {
namespace {

using creature_test::CreatureWorld;

class MarkerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(game.load("markers.json"), "");
        deer = game.at("/Deer");
        reference = game.at("/Reference");
        marker = game.component<LocationMarker>("/Deer");
        icon = game.component<RectTransform>("/Canvas/Icon");
        meter = game.component<Label>("/Canvas/Meter");
        ASSERT_TRUE(deer && reference && marker && icon && meter);
    }

    CreatureWorld game;
    SceneObject* deer = nullptr;
    SceneObject* reference = nullptr;
    LocationMarker* marker = nullptr;
    RectTransform* icon = nullptr;
    Label* meter = nullptr;
};

TEST_F(MarkerTest, TheIconIsShownBeforeTheFirstFrame) {
    EXPECT_FALSE(game.at("/Canvas/Icon")->activeSelf());
    game.frames();
    EXPECT_TRUE(game.at("/Canvas/Icon")->activeSelf());
}

struct PlaceCase {
    const char* what;
    Vec3 deer;           // world position; the camera sits at the origin looking along +z
    float referenceYaw;  // degrees; 180 puts the deer behind the reference body
    Vec3 offSet;
    Vec2 icon;  // where the icon's centre ends
};

class MarkerPlaceTest : public MarkerTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(MarkerPlaceTest, TheIconFollowsTheBodyWithinTheScreenBounds) {
    const PlaceCase& c = GetParam();
    deer->setPosition(c.deer);
    reference->setEulerAngles({0, c.referenceYaw, 0});
    marker->offSet = c.offSet;
    game.frames();
    const Vec2 at = icon->screenPosition();
    EXPECT_NEAR(at.x, c.icon.x, 0.01f);
    EXPECT_NEAR(at.y, c.icon.y, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MarkerPlaceTest,
    ::testing::Values(
        PlaceCase{"AheadInTheMiddle", {0, 0, 20}, 0, {0, 0, 0}, {960, 540}},
        PlaceCase{"OffsetInPixels", {0, 0, 20}, 0, {30, -40, 99}, {990, 500}},
        PlaceCase{"FarRightHeldAt1795", {60, 0, 20}, 0, {0, 0, 0}, {1795, 540}},
        PlaceCase{"FarLeftHeldAt125", {-60, 0, 20}, 0, {0, 0, 0}, {125, 540}},
        PlaceCase{"HighHeldAt1025", {0, 60, 20}, 0, {0, 0, 0}, {960, 1025}},
        PlaceCase{"LowHeldAt50", {0, -60, 20}, 0, {0, 0, 0}, {960, 50}},
        PlaceCase{"CornerHeldBoth", {60, 60, 20}, 0, {0, 0, 0}, {1795, 1025}},
        PlaceCase{"BehindLeftOfMiddleGoesRight", {0, 0, 20}, 180, {-160, 0, 0}, {1795, 540}},
        PlaceCase{"BehindRightOfMiddleGoesLeft", {0, 0, 20}, 180, {240, 0, 0}, {125, 540}},
        PlaceCase{"BehindAtTheMiddleGoesLeft", {0, 0, 20}, 180, {0, 0, 0}, {125, 540}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MarkerTest, TheLabelShowsWholeMetresTowardZero) {
    for (const auto& [z, text] : {std::pair{12.7f, "12m"}, std::pair{0.4f, "0m"},
                                  std::pair{3.0f, "3m"}, std::pair{99.99f, "99m"}}) {
        deer->setPosition({0, 0, z});
        game.frames();
        EXPECT_EQ(meter->text(), text) << z;
    }
    EXPECT_EQ(LocationMarker::meterText(1e30f), "1000000000m");
}

TEST_F(MarkerTest, ADisabledMarkerLeavesIconAndLabelAsLastPlaced) {
    game.frames();
    const Vec2 before = icon->screenPosition();
    marker->setEnabled(false);
    deer->setPosition({60, 0, 5});
    game.frames();
    EXPECT_EQ(icon->screenPosition(), before);
    EXPECT_EQ(meter->text(), "20m");
}

TEST_F(MarkerTest, ScreensTooSmallForTheBoundsStillGiveAPlaceOnIt) {
    // 100 pixels wide: minX 125 lies beyond maxX -25; the upper bound wins.
    const Vec2 at = LocationMarker::placeIcon({50, 50}, 100, 100, 100, 40, false);
    EXPECT_FLOAT_EQ(at.x, -25.0f);
    EXPECT_FLOAT_EQ(at.y, -15.0f);
}

TEST_F(MarkerTest, TheBarFacesTheWayItsCameraFaces) {
    game.frames();
    SceneObject* bar = game.at("/Deer/HealthBar");
    const Quat camera = game.at("/SideCamera")->rotation();
    EXPECT_GT(std::abs(glm::dot(bar->rotation(), camera)), 1 - 1e-6f);
    EXPECT_LT(glm::distance(bar->forward(), game.at("/SideCamera")->forward()), 1e-5f);
}

struct PictureCase {
    const char* what;
    int savedWolf;
    const char* sprite;
};

class WolfPictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(WolfPictureTest, TheImageShowsThePictureOfTheSavedWolf) {
    CreatureWorld game;
    GamePrefs::setPlayer(GetParam().savedWolf);
    ASSERT_EQ(game.load("markers.json"), "");
    game.frames();
    EXPECT_EQ(game.component<Image>("/Canvas/WolfPicture")->sprite(), GetParam().sprite);
    GamePrefs::setPlayer(0);
}

INSTANTIATE_TEST_SUITE_P(Table, WolfPictureTest,
                         ::testing::Values(PictureCase{"First", 0, "wolf_grey"},
                                           PictureCase{"Third", 2, "wolf_black"},
                                           PictureCase{"BeyondThePictures", 4, "none"},
                                           PictureCase{"Negative", -1, "none"}),
                         [](const auto& info) { return std::string(info.param.what); });

class LocomotionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GamePrefs::setPlayer(0);
        ASSERT_EQ(game.load("locomotion.json"), "");
        events = game.component<eventMethods>("/Events");
        animator = game.component<Animator>("/Wolf/Model");
        ASSERT_TRUE(events && animator);
    }

    CreatureWorld game;
    eventMethods* events = nullptr;
    Animator* animator = nullptr;
};

TEST_F(LocomotionTest, StartLocomotionSetsTheWolfsIsStartedFlag) {
    game.frames();
    EXPECT_EQ(events->dog.get(), animator);
    EXPECT_EQ(animator->currentState(), "Idle");
    events->startLocomotion();
    EXPECT_TRUE(animator->getBool("isStarted"));
    game.frames();
    EXPECT_EQ(animator->currentState(), "Walk");
}

TEST_F(LocomotionTest, AWolfWithoutAnAnimatorIsLeftAlone) {
    game.world.destroyComponent(animator);
    game.frames();
    EXPECT_FALSE(events->dog);
    events->startLocomotion();
    game.frames();
}

TEST_F(LocomotionTest, TestingWritesItsLogLine) {
    events->testing();
    EXPECT_EQ(game.log.countContaining("Mode Enetr"), 1);
}

}  // namespace
}  // namespace tp
