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

TEST_F(MarkerTest, TheIconShowsOnlyWhileTheMarkerWorks) {
    SceneObject* shown = game.at("/Canvas/Icon");
    EXPECT_TRUE(shown->activeSelf()) << "shown as the marker wakes";
    game.frames();
    EXPECT_TRUE(shown->activeSelf());
    marker->setEnabled(false);  // its animal died
    EXPECT_FALSE(shown->activeSelf());
    marker->setEnabled(true);
    EXPECT_TRUE(shown->activeSelf());
    deer->setActive(false);  // its task ended
    EXPECT_FALSE(shown->activeSelf());
    std::vector<std::string> events;
    for (const auto& e : game.trace.events())
        if (e.ev == "marker_shown" || e.ev == "marker_hidden") events.push_back(e.ev);
    EXPECT_EQ(events, (std::vector<std::string>{"marker_shown", "marker_hidden", "marker_shown",
                                                "marker_hidden"}));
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

TEST_F(MarkerTest, TheIconAndItsLabelKeepClearOfTheHudButtons) {
    // A button 220 x 300 pixels at (1700, 400) on the right edge: a body behind the viewer
    // sends the icon (100 x 100) to x 1795 at the height of its projection.
    game.at("/Canvas/Button")->setActive(true);
    marker->keepClearOf = {ObjectRef(game.at("/Canvas/Button"))};
    struct Case {
        float y;  // the projected height, without the button
        Vec2 icon;
    };
    // Nearest way off: over the top, below the bottom, or (past the middle) to its left.
    for (Case c : {Case{650, {1795, 750}}, Case{480, {1795, 350}}, Case{560, {1650, 560}}}) {
        SCOPED_TRACE(c.y);
        deer->setPosition({0, 0, 20});
        reference->setEulerAngles({0, 180, 0});
        marker->offSet = {-160, c.y - 540, 0};  // left of the middle: to the right edge
        game.frames();
        const Vec2 at = icon->screenPosition();
        EXPECT_NEAR(at.x, c.icon.x, 0.01f);
        EXPECT_NEAR(at.y, c.icon.y, 0.01f);
    }
    // A button that is not on screen is no obstacle.
    game.at("/Canvas/Button")->setActive(false);
    game.frames();
    EXPECT_NEAR(icon->screenPosition().x, 1795, 0.01f);
}

TEST_F(MarkerTest, KeepingClearTakesTheShortestWayThatStaysInBounds) {
    const Rect footprint{-20, -30, 40, 60};  // a 40 x 60 icon and label around its pivot
    const Vec2 lo{0, 0};
    const Vec2 hi{1000, 1000};
    struct Case {
        const char* what;
        Vec2 pivot;
        std::vector<Rect> avoid;
        Vec2 out;
    };
    const Case cases[] = {
        {"ClearAlready", {100, 100}, {{300, 300, 100, 100}}, {100, 100}},
        {"OutToTheLeft", {310, 350}, {{300, 300, 100, 100}}, {280, 350}},
        {"OutOverTheTop", {350, 390}, {{300, 300, 100, 100}}, {350, 430}},
        {"TouchingIsClear", {280, 350}, {{300, 300, 100, 100}}, {280, 350}},
        // At the right bound the shortest way, right, is shut: down instead (a tie with up).
        {"BoundsShutOneWay", {1000, 930}, {{900, 900, 90, 60}}, {1000, 870}},
        // Left would land on the neighbouring button: below both instead.
        {"TwoNeighbours", {330, 350}, {{300, 300, 100, 100}, {200, 300, 100, 100}}, {330, 270}},
        // Nowhere to go inside the bounds: where it was.
        {"NoWayOut", {500, 500}, {{-100, -100, 1200, 1200}}, {500, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 out = LocationMarker::keepClear(c.pivot, footprint, c.avoid, lo, hi);
        EXPECT_NEAR(out.x, c.out.x, 1e-3f);
        EXPECT_NEAR(out.y, c.out.y, 1e-3f);
    }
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
