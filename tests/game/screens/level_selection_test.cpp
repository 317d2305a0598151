/*
 * Drives the level selection screen through its scene objects. Each test builds a FrontEndRun with
 * Policy stored as 1, enters scene 2 and then checks the store, the static SelectedLevel, the
 * trace and which objects are active. Time moves only when a test steps frames, so a delay is
 * checked by stepping to just before it and just past it. Where events are counted, the trace is
 * cleared after entering, so that whatever the entry itself records stays out of the count.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "game/front_end/load_screen.h"
#include "tests/game/screens/front_end_run.h"

namespace tp {
namespace {

constexpr const char* kLoadScreen = "/Canvas/LoadScreen";

std::string levelButton(int level) {
    return "/Canvas/Levels/Level" + std::to_string(level);
}

TEST(LevelSelection, EntryOpensEveryLevelAndDefaultsTheSound) {
    struct Case {
        int soundBefore, soundAfter;
        bool listenerPaused;
    };
    // A stored 0 means no choice was made yet and becomes 2, sound on. An explicit 1 has to
    // survive the entry and leaves the listener paused.
    for (Case c : {Case{0, 2, false}, Case{1, 1, true}, Case{2, 2, false}}) {
        FrontEndRun run({{"Policy", 1}, {"Sound", c.soundBefore}});
        run.trace.clear();
        run.enter(2);
        EXPECT_EQ(run.store->getInt("Level"), 10) << c.soundBefore;
        EXPECT_EQ(GamePrefs::GetOpenLevelNumber(), 10) << c.soundBefore;
        EXPECT_EQ(run.store->getInt("Sound"), c.soundAfter) << c.soundBefore;
        EXPECT_EQ(AudioListener::paused(), c.listenerPaused) << c.soundBefore;
        EXPECT_EQ(BGMLoop::activeScene, 2);
        // The banner goes one and a half seconds after the screen starts.
        run.seconds(1.4);
        // enter() has already run one frame, so the two checks fall at about 1.42 s and 1.62 s, on
        // either side of the delay.
        EXPECT_EQ(MobAdsNetwork::live()->statusOfBanner, BannerStatus::Show);
        run.seconds(0.2);
        EXPECT_EQ(MobAdsNetwork::live()->statusOfBanner, BannerStatus::Hide);
    }
}

TEST(LevelSelection, ShowsTheChosenWolfsPortrait) {
    // Index 3 is the black wolf; an index outside the four keeps the first picture.
    for (auto [wolf, sprite] : {std::pair{0, "wolf_grey"}, std::pair{2, "wolf_white"},
                                std::pair{3, "wolf_black"}, std::pair{7, "wolf_grey"}}) {
        FrontEndRun run({{"Policy", 1}, {"Player", wolf}});
        run.enter(2);
        EXPECT_EQ(run.component<Image>("/Canvas/YourWolf/Picture")->sprite(), sprite) << wolf;
    }
}

TEST(LevelSelection, HowToPlayOpensAndClosesItsPanel) {
    FrontEndRun run({{"Policy", 1}});
    run.enter(2);
    EXPECT_FALSE(run.active("/Canvas/ControlsPanel"));
    ASSERT_TRUE(run.click("/Canvas/ControlsButton"));
    EXPECT_TRUE(run.active("/Canvas/ControlsPanel"));
    // It slides down from above the screen into its place.
    auto* rect = run.component<RectTransform>("/Canvas/ControlsPanel");
    // Read before any frame has run, so the panel is still at its starting offset of one screen
    // height.
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, Screen::size().y);
    run.seconds(1);
    EXPECT_NEAR(rect->anchoredPosition().y, 0, 0.5);
    ASSERT_TRUE(run.click("/Canvas/ControlsPanel/CloseButton"));
    EXPECT_FALSE(run.active("/Canvas/ControlsPanel"));
    // The level buttons work as before.
    EXPECT_TRUE(run.click(levelButton(4)));
    EXPECT_EQ(LevelSelection::SelectedLevel, 4);
}

TEST(LevelSelection, EveryLevelButtonChoosesItsLevelAndLoadsTheGameplayScene) {
    // A new run for each level keeps the load screen and the events of one click from reaching the
    // next.
    for (int level = 1; level <= 10; ++level) {
        FrontEndRun run({{"Policy", 1}, {"Vibration", 2}});
        run.enter(2);
        run.trace.clear();
        ASSERT_TRUE(run.click(levelButton(level)));
        EXPECT_EQ(LevelSelection::SelectedLevel, level);
        EXPECT_EQ(run.count("vibration"), 1) << level;
        EXPECT_EQ(run.soundsFrom("/Sounds/LevelSelect"), 1) << level;
        run.frames(17);  // just under 0.3 s
        EXPECT_FALSE(run.active(kLoadScreen)) << level;
        // 17 frames are 0.283 s and 19 are 0.317 s, which pins the delay to 0.3 s within a frame.
        run.frames(2);
        EXPECT_TRUE(run.active(kLoadScreen)) << level;
        // All ten levels load the same scene, so SelectedLevel alone carries the choice.
        EXPECT_EQ(run.component<LoadScreen>(kLoadScreen)->sceneToLoad, 3);
    }
}

TEST(LevelSelection, WithoutVibrationTheButtonIsSilentToTheHand) {
    FrontEndRun run({{"Policy", 1}, {"Vibration", 1}});
    run.enter(2);
    run.trace.clear();
    ASSERT_TRUE(run.click(levelButton(4)));
    EXPECT_EQ(run.count("vibration"), 0);
}

TEST(LevelSelection, TwoQuickPressesPlayTheLevelPressedLast) {
    FrontEndRun run({{"Policy", 1}});
    run.enter(2);
    run.trace.clear();
    ASSERT_TRUE(run.click(levelButton(4)));
    // Still inside the 0.3 s delay: the second press has to replace the level without bringing up
    // the load screen twice.
    run.seconds(0.1);
    ASSERT_TRUE(run.click(levelButton(7)));
    run.seconds(0.5);
    EXPECT_EQ(LevelSelection::SelectedLevel, 7);
    EXPECT_TRUE(run.active(kLoadScreen));
    EXPECT_EQ(run.count("panel_shown"), 1);
}

TEST(LevelSelection, ALevelOutsideOneToTenIsIgnored) {
    FrontEndRun run({{"Policy", 1}});
    run.enter(2);
    // A level set beforehand makes an ignored call visible, since 3 has to survive each bad value.
    LevelSelection::SelectedLevel = 3;
    for (int bad : {0, 11, -2}) {
        // Goes past the buttons to hand over the values just outside the range, 0 and 11, and a
        // negative one.
        run.component<LevelSelection>("/LevelSelection")->LevelSelected(bad);
        run.seconds(0.5);
        EXPECT_EQ(LevelSelection::SelectedLevel, 3) << bad;
        EXPECT_FALSE(run.active(kLoadScreen)) << bad;
    }
}

TEST(LevelSelection, QuittingHereIsReportedAsLevelSelection) {
    FrontEndRun run({{"Policy", 1}});
    run.enter(2);
    run.trace.clear();
    run.world->quit();
    EXPECT_EQ(run.designIds(), std::vector<std::string>{"LevelSelection:QuitGame:1"});
}

}  // namespace
}  // namespace tp
