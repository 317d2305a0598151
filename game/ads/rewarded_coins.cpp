/*
 * Runs the offer that trades a rewarded video for coins. WatchAdForCoins opens it and halts music,
 * audio, game time and the level clock; ShowRewardedAd hands two callbacks to the ad service. A
 * reward ends in completeReward, which pays, saves and restores everything, while a failure opens
 * the no-internet panel, whose OK button leads to closeOffer, as declining does. A video closed
 * early calls neither callback, so the offer stays open.
 */
#include "game/ads/rewarded_coins.h"

#include "engine/audio_listener.h"
#include "engine/device_services.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/world.h"
#include "game/ads/mob_ads_network.h"
#include "game/analytics/analytics.h"
#include "game/front_end/bgm_loop.h"
#include "game/level_play/sound_controller.h"
#include "game/level_play/timer.h"
#include "game/saved_state/game_prefs.h"
#include "game/saved_state/manage_coins.h"

namespace {
// An unset or vanished object is skipped, so a scene may leave a panel out.
void setActive(const tp::ObjectRef& ref, bool active) {
    if (tp::SceneObject* o = ref.get()) o->setActive(active);
}
}  // namespace

void RewardedCoins::describe(tp::TypeBuilder<RewardedCoins>& t) {
    t.field("watchAdForCoins", &RewardedCoins::watchAdForCoins)
        .field("noInternet", &RewardedCoins::noInternet)
        .field("normalBtnSound", &RewardedCoins::normalBtnSound)
        .method("WatchAdForCoins", &RewardedCoins::WatchAdForCoins)
        .method("ShowRewardedAd", &RewardedCoins::ShowRewardedAd)
        .method("watchLater", &RewardedCoins::watchLater)
        .method("noInternetOk", &RewardedCoins::noInternetOk);
}

// The menu music while its object lives (the front end), else the gameplay music.
void RewardedCoins::musicOn() {
    if (BGMLoop* menu = BGMLoop::live())
        menu->musicOn();
    else if (SoundController::instance != nullptr)
        SoundController::instance->GamePlayMusicOn();
}

void RewardedCoins::musicOff() {
    if (BGMLoop* menu = BGMLoop::live())
        menu->musicOff();
    else if (SoundController::instance != nullptr)
        SoundController::instance->GamePlayMusicOff();
}

void RewardedCoins::clickIfSoundOn() {
    // A stored sound setting of 2 is the one treated as on throughout this class.
    if (GamePrefs::GetSound() != 2) return;
    if (tp::AudioSource* s = normalBtnSound.get()) s->play();
}

// resumeClock_ keeps an earlier true. If the offer is opened twice, the second call finds the
// clock already stopped and would otherwise forget that it was running.
void RewardedCoins::WatchAdForCoins() {
    musicOff();
    clickIfSoundOn();
    tp::AudioListener::setPaused(true);
    setActive(watchAdForCoins, true);
    world().setTimeScale(0);
    // The clock stands while the offer is open and goes on when it closes, if it was running.
    resumeClock_ = resumeClock_ || Timer::timerIsRunning;
    Timer::timerIsRunning = false;
}

void RewardedCoins::resumeClock() {
    if (resumeClock_) Timer::timerIsRunning = true;
    // Cleared after use, so a second close cannot start a clock that something else has stopped
    // since.
    resumeClock_ = false;
}

void RewardedCoins::ShowRewardedAd() {
    MobAdsNetwork* ads = MobAdsNetwork::live();
    // A missing ad service is shown to the player in the same way as a missing connection.
    if (tp::device().internetReachability() == tp::Reachability::None || ads == nullptr) {
        setActive(noInternet, true);
        return;
    }
    // The callbacks may come after this offer is gone (its scene left): test it first.
    tp::ComponentRef<RewardedCoins> self(this);
    ads->ShowRewardedAd(
        [self] {
            if (RewardedCoins* offer = self.get()) offer->RewardGiven();
        },
        [self] {
            if (RewardedCoins* offer = self.get()) offer->RewardFailed();
        });
}

// Game time, music and clock stay halted here; they return when noInternetOk closes the offer.
void RewardedCoins::RewardFailed() {
    setActive(noInternet, true);
}

void RewardedCoins::RewardGiven() {
    startRoutine(completeReward());
}

tp::Routine RewardedCoins::completeReward() {
    co_await tp::endOfFrame();
    // Only the analytics labels depend on the scene; the coins paid are the same.
    if (BGMLoop::activeScene == 3)
        Analytics::rewardGivenToUser("WolfSelection", "Coins", 1);
    else
        Analytics::rewardGivenToUser("GamePlay", "CoinsGiven", 1);
    // Without a live wallet object the coins go straight to the balance, so the reward is not
    // lost.
    if (ManageCoins* wallet = ManageCoins::instance.get())
        wallet->AddCoins(kCoinsPerVideo);
    else
        ManageCoins::addToBalance(kCoinsPerVideo);
    // Bought with a video: kept even if the game dies a moment later.
    GamePrefs::store().save();
    tp::trace().emit("coins_added",
                     {{"coins", kCoinsPerVideo}, {"balance", GamePrefs::GetCoins()}});
    setActive(watchAdForCoins, false);
    // Set to 1 outright, not to whatever scale was in force before the offer.
    world().setTimeScale(1);
    resumeClock();
    musicOn();
    // With sound off the listener stays paused.
    if (GamePrefs::GetSound() == 2) tp::AudioListener::setPaused(false);
}

void RewardedCoins::watchLater() {
    closeOffer();
}

void RewardedCoins::noInternetOk() {
    setActive(noInternet, false);
    closeOffer();
}

void RewardedCoins::closeOffer() {
    setActive(watchAdForCoins, false);
    musicOn();
    if (GamePrefs::GetSound() == 2) {
        // The listener is released before the click is played; a paused listener would keep it
        // silent.
        tp::AudioListener::setPaused(false);
        if (tp::AudioSource* s = normalBtnSound.get()) s->play();
    }
    world().setTimeScale(1);
    resumeClock();
}
