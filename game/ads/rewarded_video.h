// A second, simpler rewarded-video component, separate from the game's ad service. Nothing in
// the game refers to it: it acts only in a scene that carries it, and its show operation only
// when a button of that scene is bound to it. It loads one rewarded video per run, shows it on
// request and, on an earned reward, only logs which scene it was configured for; it grants
// nothing.
//
// One per process: the ad and the start-up state are class-wide, shared by every object that
// carries the component.
//   - The first object to start in a run schedules the one load 1 scaled second later (it
//     waits while the game is frozen). The load then waits for the privacy notice: nothing is
//     requested until "Policy" reads exactly 1. If that object goes away before its load was
//     made, the next object to start schedules it again.
//   - The request is the game's (game/ads/ad_request.h): keyword "game", "npa" = "1" unless
//     "ConsentSet" reads 1. The ad unit is AndroidRewardedVideoID, our simulated network's
//     test unit unless the build sets another.
//   - ShowRewardedAd() shows the loaded video, or logs "Rewarded ad is not ready yet"; a
//     request while a video is already showing is ignored. The video is never reloaded, so
//     after it has been shown (or failed to show) every request logs that line.
//   - The earned reward logs "onSuccess: MM", "SS", "LS" or "GP" for the activeScene of the
//     object whose request started the video; nothing when that object is gone by then.
// Every event handler only logs, through the device's debug log. SDK events reach them from
// the update of these components, which pump the SDK only while no ad service runs (see
// game/ads/ad_event_pump.h). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"
#include "platform/ad_sdk.h"

class RewardedVideo : public tp::Component {
  public:
    enum class ActiveScene { MainMenu = 0, Selection = 1, Level = 2, Gameplay = 3 };

    // The ad unit used on this platform.
    static std::string AndroidRewardedVideoID;
    // The ad unit of other builds; nothing here reads it.
    static std::string AppleRewardedVideoID;
    // The unit chosen at the first start.
    static std::string RewardedInterstitialFinal;
    // The unit the current ad was created with.
    static std::string adUnitId;
    // The one rewarded ad of the run, or none. Owned here for the whole run.
    static std::unique_ptr<tp::RewardedAd> rewardedAd;
    // The one-time start has run (and its load is made or still pending).
    static bool FirstTimeFlag;
    // Nothing reads or writes it after start-up.
    static bool isLoaded;

    // The scene this object belongs to; only names the log line of a reward.
    ActiveScene activeScene = ActiveScene::MainMenu;

    static void describe(tp::TypeBuilder<RewardedVideo>& t);

    void ShowRewardedAd();
    // Creates the run's rewarded ad for RewardedInterstitialFinal, attaches the handlers and
    // loads it. Does nothing before the privacy notice is accepted or without an SDK.
    void CreateAndLoadRewardedAd();
    tp::AdRequest CreateAdRequest() const;

    static void HandleRewardedAdLoaded();
    static void HandleRewardedAdOpening();
    static void HandleRewardedAdFailedToShow(const tp::AdError& error);
    static void HandleUserEarnedReward(const tp::Reward& reward);
    static void HandleRewardedAdClosed();

    // True from a show request that reached the SDK until the video closed or failed to show.
    static bool showing() { return showing_; }
    // Puts the class-wide state back to that of a fresh run. The game runs once per process
    // and never needs it; tests start a new run per case.
    static void forgetRun();

  protected:
    void start() override;
    void update() override;
    void onDestroy() override;

  private:
    tp::Routine loadAfterFirstStart();
    void logReward() const;

    // The object whose start scheduled the load, until the load is made.
    static tp::ComponentRef<RewardedVideo> scheduler_;
    // The object whose request started the video showing now (or last).
    static tp::ComponentRef<RewardedVideo> viewer_;
    static bool showing_;
};
