#include "game/level_play/game_play_btns.h"

#include "engine/audio_listener.h"
#include "engine/type_builder.h"
#include "engine/world.h"
#include "game/ads/mob_ads_network.h"
#include "game/ads/native_ad.h"
#include "game/analytics/analytics.h"
#include "game/front_end/level_selection.h"
#include "game/level_play/game_play_references.h"
#include "game/level_play/level.h"
#include "game/level_play/sound_controller.h"
#include "game/level_play/timer.h"
#include "game/saved_state/game_prefs.h"

namespace {

// Unpauses the listener when sound is on; otherwise leaves it as it is.
void unpauseSound() {
    if (GamePrefs::GetSound() == 2) tp::AudioListener::setPaused(false);
}

tp::AudioSource* clickSource() {
    return SoundController::instance != nullptr ? SoundController::instance->normalBtnSound.get()
                                                : nullptr;
}

GamePlayReferences* refs() {
    return GamePlayReferences::Instance;
}

}  // namespace

void GamePlayBtns::describe(tp::TypeBuilder<GamePlayBtns>& t) {
    t.field("resetTime", &GamePlayBtns::resetTime)
        .method("Pause", &GamePlayBtns::Pause)
        .method("Resume", &GamePlayBtns::Resume)
        .method("Menu", &GamePlayBtns::Menu)
        .method("Restart", &GamePlayBtns::Restart)
        .method("NextLevel", &GamePlayBtns::NextLevel)
        .method("DestOk", &GamePlayBtns::DestOk)
        .method("showStory", &GamePlayBtns::showStory)
        .method("RateUs", &GamePlayBtns::RateUs)
        .method("RateLater", &GamePlayBtns::RateLater)
        .method("Reset", &GamePlayBtns::Reset);
}

void GamePlayBtns::update() {
    resetTime += world().time().deltaTime;
}

void GamePlayBtns::Pause() {
    world().setTimeScale(0);
    if (SoundController::instance != nullptr) SoundController::instance->GamePlayMusicOff();
    if (GamePrefs::GetSound() == 2) {
        SoundController::click();
        if (tp::AudioSource* c = clickSource()) c->setIgnoreListenerPause(true);
    }
    tp::AudioListener::setPaused(true);
    if (refs() != nullptr) setActiveIfAlive(refs()->pausePanel, true);
    Timer::timerIsRunning = false;
    NativeAd::setCanvasEnabled(true);
}

void GamePlayBtns::Resume() {
    NativeAd::setCanvasEnabled(false);
    unpauseSound();
    SoundController::click();
    if (SoundController::instance != nullptr) SoundController::instance->GamePlayMusicOn();
    if (refs() != nullptr) setActiveIfAlive(refs()->pausePanel, false);
    world().setTimeScale(1);
    Timer::timerIsRunning = true;
}

void GamePlayBtns::Menu() {
    world().setTimeScale(1);
    unpauseSound();
    SoundController::click();
    if (refs() != nullptr) setActiveIfAlive(refs()->menuLoadScreen, true);
}

void GamePlayBtns::Restart() {
    world().setTimeScale(1);
    if (GamePrefs::GetSound() == 2) {
        if (tp::AudioSource* c = clickSource()) c->setIgnoreListenerPause(true);
        tp::AudioListener::setPaused(false);
    }
    SoundController::click();
    if (refs() != nullptr) setActiveIfAlive(refs()->restartLoadScreen, true);
}

void GamePlayBtns::NextLevel() {
    if (nextLevelUsed_) return;
    nextLevelUsed_ = true;
    unpauseSound();
    world().setTimeScale(1);
    SoundController::click();
    if (refs() != nullptr) setActiveIfAlive(refs()->restartLoadScreen, true);
    if (LevelSelection::SelectedLevel < 10) ++LevelSelection::SelectedLevel;
}

void GamePlayBtns::DestOk() {
    world().setTimeScale(1);
    SoundController::click();
    if (refs() != nullptr) setActiveIfAlive(refs()->storyPanel, false);
    if (Level::instance != nullptr) Level::instance->activePlayer();
    Timer::timerIsRunning = true;
    if (MobAdsNetwork* ads = MobAdsNetwork::live()) ads->HideBanner();
}

void GamePlayBtns::showStory() {
    if (refs() != nullptr) setActiveIfAlive(refs()->storyPanel, true);
    world().setTimeScale(0);
}

void GamePlayBtns::RateUs() {
    SoundController::click();
    GamePrefs::SetRateUs(1);
    if (MobAdsNetwork* ads = MobAdsNetwork::live()) ads->RateUs();
    if (refs() != nullptr) setActiveIfAlive(refs()->rateUsPanel, false);
    Analytics::LogEvent("GamePlay", "RateUs", 1);
}

void GamePlayBtns::RateLater() {
    SoundController::click();
    if (refs() != nullptr) setActiveIfAlive(refs()->rateUsPanel, false);
    Timer::timerIsRunning = false;
}

void GamePlayBtns::Reset() {
    if (resetTime <= 3) return;
    resetTime = 0;
    SoundController::click();
}
