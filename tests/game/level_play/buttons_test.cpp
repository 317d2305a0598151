/*
 * Presses the gameplay screen's buttons by calling GamePlayBtns directly, then reads the time
 * scale, timer, panels, sound, preferences and banner state they leave. The harness supplies the
 * scene and advances it in real seconds, which keep passing while the game is frozen at scale 0.
 * WithAds adds a simulated ad network and its service for the tests that need them. Much of the
 * state is static or global, so each case builds its own harness and the device and ad hooks are
 * unset at the end.
 */
#include <gtest/gtest.h>

#include "backends/sim_ad_network/sim_ad_network.h"
#include "engine/ad_services.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "game/ads/mob_ads_network.h"
#include "game/level_play/book_reading_script.h"
#include "game/level_play/game_play_btns.h"
#include "tests/game/level_play/gameplay_harness.h"
#include "tests/support/link_device.h"

namespace tp {
namespace {

TEST(GameplayButtons, PauseThenResumeRestoresPlay) {
    GameplayHarness h(1);
    h.seconds(0.1);
    auto* btns = h.component<GamePlayBtns>("/Manager");
    btns->DestOk();
    btns->Pause();
    EXPECT_EQ(h.world->time().timeScale, 0);
    EXPECT_FALSE(Timer::timerIsRunning);
    EXPECT_TRUE(h.active("/Canvas/PausePanel"));
    EXPECT_EQ(h.component<AudioSource>("/Sounds/Music")->volume(), 0);
    btns->Resume();
    EXPECT_EQ(h.world->time().timeScale, 1);
    EXPECT_TRUE(Timer::timerIsRunning);
    EXPECT_FALSE(h.active("/Canvas/PausePanel"));
    auto* music = h.component<AudioSource>("/Sounds/Music");
    // Volume alone would not prove it: a source at full volume is still silent while the listener
    // is paused.
    EXPECT_TRUE(music->isHeard());
    EXPECT_EQ(music->volume(), 1);
}

// A stored sound value of 1 means off. The listener is paused before the first button, so neither
// Resume nor Menu may lift a pause that comes from the preference.
TEST(GameplayButtons, WithSoundOffTheListenerStaysPaused) {
    GameplayHarness h(1, /*sound=*/1);
    h.seconds(0.1);
    auto* btns = h.component<GamePlayBtns>("/Manager");
    EXPECT_TRUE(AudioListener::paused());
    btns->Pause();
    btns->Resume();
    EXPECT_TRUE(AudioListener::paused());
    btns->Menu();
    EXPECT_TRUE(AudioListener::paused());
    EXPECT_TRUE(h.active("/Canvas/MenuLoad"));
}

TEST(GameplayButtons, NextLevelRaisesTheLevelOnceAndNeverPastTen) {
    struct Case {
        int from, to;
    };
    // Two presses from 1 must give 2, not 3, which shows the second is ignored; 9 is the last
    // level that can rise and 10 stays put. The level is set after the scene has started, so only
    // the buttons change it.
    for (Case c : {Case{1, 2}, Case{9, 10}, Case{10, 10}}) {
        GameplayHarness h(1);
        h.seconds(0.1);
        LevelSelection::SelectedLevel = c.from;
        auto* btns = h.component<GamePlayBtns>("/Manager");
        btns->NextLevel();
        btns->NextLevel();
        EXPECT_EQ(LevelSelection::SelectedLevel, c.to) << c.from;
        EXPECT_TRUE(h.active("/Canvas/RestartLoad"));
        EXPECT_EQ(h.world->time().timeScale, 1);
    }
}

TEST(GameplayButtons, StoryButtonFreezesAndTheTypewriterTypesInRealSeconds) {
    GameplayHarness h(1);
    h.seconds(0.1);
    auto* btns = h.component<GamePlayBtns>("/Manager");
    auto* label = h.component<Label>("/Canvas/StoryPanel/TaskText");
    btns->DestOk();
    btns->showStory();
    EXPECT_EQ(h.world->time().timeScale, 0);
    label->setText("Run!");
    // Typing starts when the panel is shown, so hiding and showing it makes the typewriter take up
    // the new text.
    h.at("/Canvas/StoryPanel")->setActive(false);
    h.at("/Canvas/StoryPanel")->setActive(true);
    // 0.1 s before typing, then one character per 0.05 s, all in real time at scale 0.
    h.seconds(0.1);
    EXPECT_EQ(label->text(), "R");
    h.seconds(0.05);
    EXPECT_EQ(label->text(), "Ru");
    // Hidden halfway, the whole story comes back; shown again, it types it all once more.
    h.at("/Canvas/StoryPanel")->setActive(false);
    EXPECT_EQ(label->text(), "Run!");
    h.at("/Canvas/StoryPanel")->setActive(true);
    // The four characters fall due at 0.1, 0.15, 0.2 and 0.25 s, so 0.3 s is enough for all of
    // them.
    h.seconds(0.3);
    EXPECT_EQ(label->text(), "Run!");
}

TEST(GameplayButtons, ResetClicksOnlyAfterThreeSeconds) {
    GameplayHarness h(1);
    auto* btns = h.component<GamePlayBtns>("/Manager");
    // Counts over the whole trace, so the expected numbers below are running totals.
    auto clicks = [&] {
        int n = 0;
        for (const auto& e : h.trace.named("sound_played"))
            if (e.text("source") == "/Sounds/Click") ++n;
        return n;
    };
    // The presses come at 2, 3.5 and 5.5 s. The first is too early; the second counts, so the
    // refused press did not restart the wait; the third is only 2 s after the accepted one.
    h.seconds(2);
    btns->Reset();
    EXPECT_EQ(clicks(), 0);
    h.seconds(1.5);
    btns->Reset();
    EXPECT_EQ(clicks(), 1);
    h.seconds(2);
    btns->Reset();
    EXPECT_EQ(clicks(), 1);
}

}  // namespace
}  // namespace tp

namespace tp {
namespace {

// The gameplay scene with a live ad service (as the main menu leaves one behind).
struct WithAds {
    SimAdNetwork sdk;
    MobAdsNetwork* service = nullptr;
    // The SDK and the policy choice are in place before InitializeAds, and the package name is set
    // before the component joins the world. The second that follows gives the simulated network
    // time to finish starting.
    explicit WithAds(GameplayHarness& h) {
        setAdSdk(&sdk);
        GamePrefs::SetPolicy(1);
        auto component = std::make_shared<MobAdsNetwork>();
        component->PackageName = "org.timberpaw.game";
        service = static_cast<MobAdsNetwork*>(
            h.world->createObject("AdService")->addComponent(component));
        service->InitializeAds();
        h.seconds(1);
    }
    // The global SDK pointer refers to a member of this struct and must not outlast it.
    ~WithAds() { setAdSdk(nullptr); }
};

TEST(GameplayButtons, StoryOkAndTasksHideTheBannerThroughTheAdService) {
    GameplayHarness h(1);
    WithAds ads(h);
    ads.service->ShowBanner();
    h.seconds(0.1);
    EXPECT_TRUE(MobAdsNetwork::isBannerCreated);
    h.component<GamePlayBtns>("/Manager")->DestOk();
    // The service's own state changes within the DestOk call; the network's list of visible
    // banners is read only after another half second.
    EXPECT_EQ(ads.service->statusOfBanner, BannerStatus::Hide);
    EXPECT_FALSE(MobAdsNetwork::isBannerCreated);
    h.seconds(0.5);
    EXPECT_TRUE(ads.sdk.visibleBanners().empty());
}

// The rate prompt's button sends the player to the game's page; the choice is kept only once the
// page has opened, so a link that went nowhere leaves the prompt to come back.
TEST(GameplayButtons, RateUsStoresTheChoiceOnlyOnceThePageOpened) {
    for (bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "opened" : "not opened");
        GameplayHarness h(1);
        WithAds ads(h);
        test::LinkDevice device;
        device.opens = opens;
        setDevice(&device);
        h.at("/Canvas/RateUs")->setActive(true);
        h.component<GamePlayBtns>("/Manager")->RateUs();
        EXPECT_FALSE(h.active("/Canvas/RateUs"));
        EXPECT_EQ(device.links, std::vector<std::string>{"https://timberpaw.example/"});
        EXPECT_EQ(h.designIds().back(), "GamePlay:RateUs:1");
        EXPECT_EQ(GamePrefs::GetRateUs(), 0);  // not before the device answers
        // The device's answer arrives here; until then the choice is unsaved, although the prompt
        // has already closed in both cases.
        device.poll();
        EXPECT_EQ(GamePrefs::GetRateUs(), opens ? 1 : 0);
        // The device is local to this pass of the loop, so the global pointer is cleared before it
        // goes.
        setDevice(nullptr);
    }
}

}  // namespace
}  // namespace tp
