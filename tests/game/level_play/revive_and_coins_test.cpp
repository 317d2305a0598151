/*
 * Tests the two offers that reward a watched video: reviving the wolf after a failure, and coins.
 * AdsWorld joins the gameplay harness to a simulated ad network and device. A test opens an offer,
 * which freezes the game, then shows the video or declines and steps the world until the outcome
 * has come back. What is checked is mainly what closing the offer restores: the time scale, the
 * task clock, the panels and the saved balance.
 */
#include <gtest/gtest.h>

#include "backends/sim_ad_network/sim_ad_network.h"
#include "engine/ad_services.h"
#include "engine/animal/animal_character.h"
#include "engine/device_services.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "game/ads/mob_ads_network.h"
#include "game/ads/rewarded_coins.h"
#include "game/front_end/bgm_loop.h"
#include "game/level_play/game_play_btns.h"
#include "game/saved_state/manage_coins.h"
#include "tests/game/level_play/gameplay_harness.h"

namespace tp {
namespace {

// The gameplay fixture with a live ad service on the simulated network.
struct AdsWorld {
    // Declared first and so destroyed last: the world outlives sdk and device.
    GameplayHarness h;
    SimAdNetwork sdk;
    HeadlessDevice device;
    // Points at a component of the present world, so h.load() would leave it behind with the old
    // one.
    MobAdsNetwork* service = nullptr;
    explicit AdsWorld(SimAdSettings settings = {}, int sound = 2) : h(1, sound), sdk(settings, 3) {
        // The network and device are hooked up before the service is created and initialized, so
        // it finds them from the start.
        setAdSdk(&sdk);
        setDevice(&device);
        GamePrefs::SetPolicy(1);
        service = static_cast<MobAdsNetwork*>(
            h.world->createObject("AdService")->addComponent(std::make_shared<MobAdsNetwork>()));
        service->InitializeAds();
        // This second passes with the story still unconfirmed, so the task clock is not running
        // and a test gets the whole limit from DestOk().
        h.seconds(1);
    }
    ~AdsWorld() {
        // Unhooked while both still exist. Once this body ends they are destroyed before the
        // world, and the global pointers would be left dangling.
        setAdSdk(nullptr);
        setDevice(nullptr);
    }
    GamePlayBtns* btns() { return h.component<GamePlayBtns>("/Manager"); }
    RewardedCoins* coins() { return h.component<RewardedCoins>("/Coins"); }
    // Leaves the failed panel open, the wolf put away and the clock stopped at 59.5 s of level 1's
    // 60: 0.5 s of play, then 3.1 s to outlast the panel's wait.
    void failLevel() {
        btns()->DestOk();
        h.seconds(0.5);
        GamePlayManager::instance->LevelFailed();
        h.seconds(3.1);
    }
};

TEST(Revive, WatchedVideoBringsTheWolfBack30UnitsAheadAndTheTaskGoesOn) {
    AdsWorld a;
    a.failLevel();
    SceneObject* wolf = a.h.at("/Wolves/Wolf0");
    EXPECT_FALSE(wolf->activeSelf());
    // Position and heading are read after the failure, while the wolf is inactive, as the revive
    // counts its 30 units from there.
    const Vec3 before = wolf->position();
    const Vec3 forward = wolf->getComponent<AnimalCharacter>()->forward();
    a.btns()->WatchAddRevive();
    EXPECT_EQ(a.h.world->time().timeScale, 0);
    EXPECT_TRUE(a.h.active("/Canvas/WatchAdRevive"));
    a.btns()->ShowRewardedAdRevive();
    // The game is frozen, but seconds() goes on stepping frames and the video runs on those. 6 s
    // covers the video and the reward.
    a.h.seconds(6);
    EXPECT_TRUE(wolf->activeSelf());
    // No terrain in this scene: the wolf keeps its height.
    EXPECT_NEAR(wolf->position().x, before.x + 30 * forward.x, 1e-3);
    EXPECT_NEAR(wolf->position().z, before.z + 30 * forward.z, 1e-3);
    EXPECT_NEAR(wolf->position().y, before.y, 1e-3);
    EXPECT_FALSE(a.h.active("/Canvas/LevelFailed"));
    EXPECT_FALSE(a.h.active("/Canvas/WatchAdRevive"));
    EXPECT_EQ(a.h.world->time().timeScale, 1);
    EXPECT_TRUE(Timer::timerIsRunning);
    // The bar is back at 1, so the wolf returns with full health.
    EXPECT_FLOAT_EQ(a.h.component<Slider>("/Canvas/HealthBar")->value(), 1);
    auto ids = a.h.designIds();
    EXPECT_EQ(ids.back(), "GamePlay:RewardGiven_Revived:1");
    // The attempt goes on: a later failure counts again.
    GamePlayManager::instance->LevelFailed();
    EXPECT_EQ(a.h.trace.named("level_failed").size(), 2u);
}

TEST(Revive, AfterATimeOutTheTaskHasItsWholeLimitAgain) {
    AdsWorld a;  // level 1: a 60 s limit
    a.btns()->DestOk();
    // Just past the 60 s limit, so the failure comes from the clock itself and no time is left to
    // resume with.
    a.h.seconds(60.2);
    ASSERT_EQ(a.h.trace.named("level_failed").size(), 1u);
    EXPECT_EQ(a.h.component<Label>("/Canvas/Clock")->text(), "00:00");
    a.h.seconds(3.1);
    a.btns()->WatchAddRevive();
    a.btns()->ShowRewardedAdRevive();
    a.h.seconds(6);
    ASSERT_EQ(a.h.trace.named("player_respawned").size(), 1u);
    EXPECT_TRUE(Timer::timerIsRunning);
    EXPECT_TRUE(Timer::hasLimit());
    // The limit is filled up to 60 on the revive and then runs for what remains of the 6 s, so the
    // exact value depends on the video's length. The bounds leave room for that.
    EXPECT_GT(Timer::timeRemaining, 50.0f);
    EXPECT_LE(Timer::timeRemaining, 60.0f);
    EXPECT_NE(a.h.component<Label>("/Canvas/Clock")->text(), "00:00");
    // The fresh limit runs out like the first: a second failure.
    a.h.seconds(61);
    // At most 60 s were left, so 61 s must run them out.
    EXPECT_EQ(a.h.trace.named("level_failed").size(), 2u);
}

TEST(Revive, AfterAnyOtherFailureTheTimeLeftStays) {
    AdsWorld a;
    a.failLevel();  // 0.5 s into the 60 s limit
    // The clock has stood since the failure: 60 - 0.5 = 59.5, with the 3.1 s wait for the panel
    // not counted.
    const float left = Timer::timeRemaining;
    EXPECT_NEAR(left, 59.5f, 0.05f);
    a.btns()->WatchAddRevive();
    a.btns()->ShowRewardedAdRevive();
    a.h.seconds(6);
    ASSERT_EQ(a.h.trace.named("player_respawned").size(), 1u);
    EXPECT_TRUE(Timer::timerIsRunning);
    EXPECT_LT(Timer::timeRemaining, left);
    // Less than 6 s may be gone, because the clock stood during the video and ran only after the
    // revive.
    EXPECT_GT(Timer::timeRemaining, left - 6);
}

TEST(Revive, ClosedEarlyNoFillDeclineAndOffline) {
    {
        SimAdSettings s;
        // The viewer leaves before the reward is earned. Nothing is called back, so the offer
        // stays open and the game frozen until the player chooses again.
        s.viewer = SimViewer::CloseEarly;
        AdsWorld a(s);
        a.failLevel();
        a.btns()->WatchAddRevive();
        a.btns()->ShowRewardedAdRevive();
        a.h.seconds(6);
        EXPECT_FALSE(a.h.at("/Wolves/Wolf0")->activeSelf());  // no reward, no callback
        EXPECT_TRUE(a.h.active("/Canvas/WatchAdRevive"));
        EXPECT_EQ(a.h.world->time().timeScale, 0);
    }
    {
        SimAdSettings s;
        // With no rewarded video to be had, the failure arrives inside the ShowRewardedAdRevive()
        // call, so the checks below need no step.
        s.fill.rewarded = 0;
        AdsWorld a(s);
        a.failLevel();
        a.btns()->WatchAddRevive();
        a.btns()->ShowRewardedAdRevive();  // nothing loaded: failure at once
        EXPECT_TRUE(a.h.active("/Canvas/NoInternet"));
        EXPECT_EQ(a.h.designIds().back(), "GamePlay:RewardFailed_Revive:1");
        // Confirming the notice closes the offer, unfreezes the game and sets the clock running,
        // unlike the decline in the next block.
        a.btns()->NoInterOk();
        EXPECT_FALSE(a.h.active("/Canvas/WatchAdRevive"));
        EXPECT_EQ(a.h.world->time().timeScale, 1);
        EXPECT_TRUE(Timer::timerIsRunning);
    }
    {
        AdsWorld a;
        a.failLevel();
        a.btns()->WatchAddRevive();
        a.btns()->NoWatchAdBtn();
        EXPECT_EQ(a.h.world->time().timeScale, 1);
        EXPECT_FALSE(Timer::timerIsRunning);  // declining does not restart the clock
        EXPECT_TRUE(a.h.active("/Canvas/LevelFailed"));
    }
    {
        AdsWorld a;
        // Goes offline after the service has started and made its requests. With the same settings
        // that play a video in the first test, the no-internet panel opens instead.
        a.device.setReachability(Reachability::None);
        a.failLevel();
        a.btns()->WatchAddRevive();
        a.btns()->ShowRewardedAdRevive();
        EXPECT_TRUE(a.h.active("/Canvas/NoInternet"));
        EXPECT_TRUE(a.h.trace.named("ad_request").size() > 0);
    }
}

// Goes through the offer twice to show that the reward adds to the balance and does not replace
// it: 100, then 200.
TEST(RewardedCoins, EachWatchedVideoAdds100AndIsSaved) {
    AdsWorld a;
    a.h.seconds(0.1);
    EXPECT_EQ(a.h.component<Label>("/Canvas/CoinsLabel")->text(), "0 $");
    for (int round = 1; round <= 2; ++round) {
        a.coins()->WatchAdForCoins();
        EXPECT_EQ(a.h.world->time().timeScale, 0);
        a.coins()->ShowRewardedAd();
        a.h.seconds(6);
        EXPECT_EQ(GamePrefs::GetCoins(), 100 * round);
        EXPECT_EQ(a.h.world->time().timeScale, 1);
        EXPECT_FALSE(a.h.active("/Canvas/WatchAdForCoins"));
    }
    EXPECT_EQ(a.h.component<Label>("/Canvas/CoinsLabel")->text(), "200 $");
    // One save for each reward, so opening and closing the offer writes nothing.
    EXPECT_EQ(a.h.trace.named("store_saved").size(), 2u);
    EXPECT_EQ(a.h.designIds().back(), "GamePlay:RewardGiven_CoinsGiven:1");
}

TEST(RewardedCoins, LabelNamesTheScreenAndDeclineGivesNothing) {
    struct Case {
        int screen;
        const char* id;
    };
    // Screen 3 gets the wolf selection label. 4 and 1 share the gameplay one, which shows that it
    // is the fallback and not tied to screen 4.
    for (Case c : {Case{3, "WolfSelection:RewardGiven_Coins:1"},
                   Case{4, "GamePlay:RewardGiven_CoinsGiven:1"},
                   Case{1, "GamePlay:RewardGiven_CoinsGiven:1"}}) {
        AdsWorld a;
        a.h.seconds(0.1);
        BGMLoop::activeScene = c.screen;
        a.coins()->WatchAdForCoins();
        a.coins()->ShowRewardedAd();
        a.h.seconds(6);
        EXPECT_EQ(a.h.designIds().back(), c.id);
    }
    AdsWorld a(SimAdSettings{}, /*sound=*/1);
    a.coins()->WatchAdForCoins();
    a.coins()->watchLater();
    EXPECT_EQ(GamePrefs::GetCoins(), 0);
    EXPECT_EQ(a.h.world->time().timeScale, 1);
    EXPECT_TRUE(AudioListener::paused());  // sound off stays off
}

// Tries three ways of closing the offer while a task is running. Whichever is taken, the clock
// must go on from where it stood, neither filled up again nor left stopped.
TEST(RewardedCoins, TheClockStandsWhileTheOfferIsOpenAndGoesOnAfter) {
    enum class Close { Reward, Decline, NoInternetOk };
    for (Close close : {Close::Reward, Close::Decline, Close::NoInternetOk}) {
        SCOPED_TRACE(static_cast<int>(close));
        AdsWorld a;
        a.btns()->DestOk();
        a.h.seconds(0.5);
        a.coins()->WatchAdForCoins();
        // The running flag itself is cleared here, whereas setting the time scale to 0 leaves it
        // set.
        EXPECT_FALSE(Timer::timerIsRunning);
        const float left = Timer::timeRemaining;
        switch (close) {
            case Close::Reward:
                a.coins()->ShowRewardedAd();
                a.h.seconds(6);
                ASSERT_EQ(GamePrefs::GetCoins(), 100);
                break;
            case Close::Decline:
                a.coins()->watchLater();
                break;
            case Close::NoInternetOk:
                // Calls the failure callback directly, so this case does not depend on the
                // network's settings.
                a.coins()->RewardFailed();
                a.coins()->noInternetOk();
                break;
        }
        EXPECT_TRUE(Timer::timerIsRunning);
        const float closed = Timer::timeRemaining;
        // Equal for the two closings that step no frames. After the reward it is lower, as the
        // clock has already run for what was left of the 6 s.
        EXPECT_LE(closed, left);
        a.h.seconds(1);
        EXPECT_NEAR(Timer::timeRemaining, closed - 1, 0.05f);
    }
    // Opened while the clock stands (the story not yet confirmed): it stays standing.
    AdsWorld a;
    a.coins()->WatchAdForCoins();
    // Closing puts the clock back as the offer found it, so it must not start a task whose story
    // is still unread.
    a.coins()->watchLater();
    EXPECT_FALSE(Timer::timerIsRunning);
}

TEST(RewardedCoins, WithoutAWalletTheSavedBalanceStillGrows) {
    AdsWorld a;
    a.h.seconds(0.1);
    a.h.world->destroy(a.h.at("/Wallet"));
    // Lets the destruction take effect, after which ManageCoins::instance reads as empty.
    a.h.seconds(0.1);
    EXPECT_FALSE(ManageCoins::instance);
    a.coins()->WatchAdForCoins();
    a.coins()->ShowRewardedAd();
    a.h.seconds(6);
    // The reward goes to the saved prefs even with no wallet object to show it.
    EXPECT_EQ(GamePrefs::GetCoins(), 100);
}

TEST(RewardedCoins, BalanceNeverWrapsRound) {
    AdsWorld a;
    // 2147483600 + 100 would be 2147483700, above the largest 32-bit int, 2147483647. The sum
    // stops at that limit instead of turning negative.
    GamePrefs::SetCoins(2147483600);
    EXPECT_EQ(ManageCoins::addToBalance(100), 2147483647);
    EXPECT_EQ(ManageCoins::label(350), "350 $");
}

}  // namespace
}  // namespace tp
