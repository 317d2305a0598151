#include <gtest/gtest.h>

#include <string>

#include "engine/physics/register_physics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "game/ads/native_ad.h"
#include "game/front_end/load_screen.h"
#include "game/front_end/menu_buttons.h"
#include "tests/game/screens/front_end_run.h"

namespace tp {
namespace {

// Each button that starts a loading panel, pressed while the game is frozen: the time scale is
// back at 1 at once, so the panel runs its 3 seconds and the next screen arrives.
TEST(ScreenFlow, LoadingButtonsRestoreTheTimeScaleAndReachTheNextScreen) {
    registerPhysicsTypes();  // the gameplay scene's colliders and movers
    struct Case {
        int screen;
        const char* button;
        int next;
    };
    for (Case c : {Case{0, "/Canvas/MainButtons/PlayButton", 1}, Case{1, "/Canvas/PlayButton", 2},
                   Case{2, "/Canvas/Levels/Level5", 3}}) {
        FrontEndRun run({{"Policy", 1}});
        if (c.screen != 0) run.enter(c.screen);
        run.frames(1);
        run.world->setTimeScale(0);
        ASSERT_TRUE(run.click(c.button)) << c.button;
        EXPECT_EQ(run.world->time().timeScale, 1) << c.button;
        run.seconds(0.35);
        EXPECT_TRUE(run.active("/Canvas/LoadScreen")) << c.button;
        EXPECT_GE(run.untilScene(c.next), 2.6) << c.button;  // 3 s from the panel's start
    }
    EXPECT_EQ(LevelSelection::SelectedLevel, 5);
}

// A loading panel whose scene the build list lacks: when the new scene should take over, the
// caption says it cannot be loaded, and 2 seconds later the main menu is back, working.
TEST(ScreenFlow, AnUnknownSceneShowsAnErrorAndGoesBackToTheMainMenu) {
    struct Case {
        int screen;
        const char* button;
    };
    for (Case c : {Case{0, "/Canvas/MainButtons/PlayButton"}, Case{1, "/Canvas/PlayButton"}}) {
        FrontEndRun run({{"Policy", 1}});
        if (c.screen != 0) run.enter(c.screen);
        run.frames(1);
        auto* panel = run.component<LoadScreen>("/Canvas/LoadScreen");
        ASSERT_NE(panel, nullptr) << c.button;
        panel->sceneToLoad = 42;
        run.trace.clear();
        ASSERT_TRUE(run.click(c.button)) << c.button;
        run.seconds(3.2);
        const auto failed = run.trace.named("scene_load_failed");
        ASSERT_EQ(failed.size(), 1u) << c.button;
        EXPECT_EQ(failed[0].integer("index"), 42);
        EXPECT_NE(failed[0].text("error").find("no scene with build index 42"), std::string::npos)
            << failed[0].text("error");
        auto* caption = run.component<Label>("/Canvas/LoadScreen/Caption");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), "This place could not be loaded. Back to the main menu...");
        EXPECT_EQ(run.scenes->activeSceneIndex(), c.screen) << c.button;
        run.seconds(2.1);
        EXPECT_EQ(run.scenes->activeSceneIndex(), 0) << c.button;
        EXPECT_FALSE(run.active("/Canvas/LoadScreen")) << c.button;
        EXPECT_TRUE(run.active("/Canvas/MainButtons/PlayButton")) << c.button;
        // The menu that came back leads on as usual.
        ASSERT_TRUE(run.click("/Canvas/MainButtons/PlayButton"));
        run.untilScene(1);
    }
}

TEST(ScreenFlow, BackButtonsLoadTheirScreenAFifthOfASecondLater) {
    struct Case {
        int screen;
        int previous;
    };
    for (Case c : {Case{1, 0}, Case{2, 1}}) {
        FrontEndRun run({{"Policy", 1}});
        run.enter(c.screen);
        run.trace.clear();
        ASSERT_TRUE(run.click("/Canvas/BackButton"));
        EXPECT_EQ(run.soundsFrom("/Sounds/Click"), 1) << c.screen;
        run.frames(11);
        EXPECT_EQ(run.scenes->activeSceneIndex(), c.screen) << c.screen;
        run.frames(2);
        EXPECT_EQ(run.scenes->activeSceneIndex(), c.previous) << c.screen;
    }
}

// Menu, wolf selection and level selection through their loading panels: one music object
// plays on, and the lasting objects of the first scene stay single.
TEST(ScreenFlow, TheMenuObjectsLastThroughTheFrontEnd) {
    FrontEndRun run({{"Policy", 1}});
    run.frames(1);
    BGMLoop* music = BGMLoop::live();
    MobAdsNetwork* ads = MobAdsNetwork::live();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(run.click("/Canvas/MainButtons/PlayButton"));
    run.untilScene(1);
    run.frames(1);
    ASSERT_TRUE(run.click("/Canvas/RightArrow"));
    run.seconds(1);
    ASSERT_TRUE(run.click("/Canvas/PlayButton"));
    run.untilScene(2);
    run.frames(1);
    EXPECT_EQ(run.store->getInt("Player"), 1);
    EXPECT_EQ(BGMLoop::live(), music);
    EXPECT_EQ(MobAdsNetwork::live(), ads);
    EXPECT_TRUE(music->music->isPlaying());
    EXPECT_FALSE(NativeAd::canvas->enabled());  // the loading panel switched it off again
    ASSERT_TRUE(run.click("/Canvas/BackButton"));
    run.seconds(0.3);
    ASSERT_TRUE(run.click("/Canvas/BackButton"));
    run.seconds(0.3);
    EXPECT_EQ(run.scenes->activeSceneIndex(), 0);
    for (const char* tag : {"BGMLoop", "NativeAd"})
        EXPECT_EQ(run.world->findAllWithTag(tag, true).size(), 1u) << tag;
    EXPECT_EQ(BGMLoop::live(), music);
    EXPECT_EQ(MobAdsNetwork::live(), ads);
    EXPECT_FALSE(run.active("/Canvas/PrivacyPanel"));
}

// The screens reach the ad service, the music object and the native-ad canvas through
// class-wide references; when those objects are gone every step that needs them is skipped.
TEST(ScreenFlow, ScreensCarryOnWhenTheLastingObjectsAreGone) {
    FrontEndRun run({{"Policy", 1}});
    run.frames(1);
    for (const char* path : {"/AdService", "/MenuMusic", "/NativeAdCanvas"})
        run.world->destroy(run.at(path));
    run.frames(1);
    ASSERT_EQ(MobAdsNetwork::live(), nullptr);
    ASSERT_EQ(BGMLoop::live(), nullptr);
    ASSERT_FALSE(NativeAd::canvas);
    run.seconds(1);  // the banner step of the menu finds no service
    ASSERT_TRUE(run.click("/Canvas/MainButtons/SettingsButton"));
    ASSERT_TRUE(run.click("/Canvas/SettingsPanel/Music/On"));
    ASSERT_TRUE(run.click("/Canvas/SettingsPanel/Music/Off"));
    ASSERT_TRUE(run.click("/Canvas/SettingsPanel/CloseButton"));
    run.component<MenuButtons>("/Menu")->SetSettings();
    run.trace.clear();
    ASSERT_TRUE(run.click("/Canvas/MainButtons/RateButton"));
    run.frames(1);
    // Without the service no page opens, so the choice is not kept.
    EXPECT_EQ(run.store->getInt("Rate"), 0);
    EXPECT_TRUE(run.opened.empty());
    EXPECT_EQ(run.designIds(), std::vector<std::string>{"MainMenu:RateUs:1"});

    for (int screen : {1, 2}) {
        run.enter(screen);
        run.seconds(2);
        EXPECT_EQ(BGMLoop::activeScene, screen == 1 ? 3 : 2);
    }
    ASSERT_TRUE(run.click("/Canvas/Levels/Level2"));
    run.seconds(0.5);
    EXPECT_TRUE(run.active("/Canvas/LoadScreen"));
}

}  // namespace
}  // namespace tp
