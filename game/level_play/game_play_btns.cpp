/*
 * Handles the buttons of a running level: pause, leave, restart, next level, story, rating and the
 * rewarded revive. The handlers keep four shared things in step: the time scale, the audio
 * listener's pause, the task timer and the panels found through GamePlayReferences. A revive
 * starts with WatchAddRevive freezing the game, goes on to the ad in ShowRewardedAdRevive, and on
 * a reward ends in ReviveDelay, which respawns the player and then undoes the freeze. A missing
 * panel holder or sound controller is skipped, so a handler still does the rest of its work.
 */
#include "game/level_play/game_play_btns.h"

#include <algorithm>

#include "engine/animal/animal_character.h"
#include "engine/audio_listener.h"
#include "engine/device_services.h"
#include "engine/physics/terrain.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "engine/world.h"
#include "game/ads/mob_ads_network.h"
#include "game/ads/native_ad.h"
#include "game/analytics/analytics.h"
#include "game/front_end/level_selection.h"
#include "game/level_play/game_play_manager.h"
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
        .method("Reset", &GamePlayBtns::Reset)
        .method("WatchAddRevive", &GamePlayBtns::WatchAddRevive)
        .method("ShowRewardedAdRevive", &GamePlayBtns::ShowRewardedAdRevive)
        .method("NoInterOk", &GamePlayBtns::NoInterOk)
        .method("NoWatchAdBtn", &GamePlayBtns::NoWatchAdBtn);
}

void GamePlayBtns::update() {
    resetTime += world().time().deltaTime;
}

void GamePlayBtns::Pause() {
    world().setTimeScale(0);
    if (SoundController::instance != nullptr) SoundController::instance->GamePlayMusicOff();
    if (GamePrefs::GetSound() == 2) {
        SoundController::click();
        // The click source is exempted from the listener pause, because the listener is paused
        // right below and would otherwise cut the click off.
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
    // The loading panel counts scaled seconds, so a menu press from the frozen pause panel must
    // restart time before the panel shows.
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
    // Latched before anything else, since a second press would raise SelectedLevel twice.
    nextLevelUsed_ = true;
    unpauseSound();
    world().setTimeScale(1);
    SoundController::click();
    if (refs() != nullptr) setActiveIfAlive(refs()->restartLoadScreen, true);
    // Stops at 10: 9 becomes 10, and 10 stays 10.
    if (LevelSelection::SelectedLevel < 10) ++LevelSelection::SelectedLevel;
}

void GamePlayBtns::DestOk() {
    // Counterpart of showStory: time runs again, then the player is activated and the task clock
    // starts.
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
    // Stored only once the page has opened, so a link that went nowhere asks again later.
    if (MobAdsNetwork* ads = MobAdsNetwork::live()) ads->RateUs([] { GamePrefs::SetRateUs(1); });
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

// --- revive ------------------------------------------------------------------------------

void GamePlayBtns::WatchAddRevive() {
    // Freezes the level behind the revive offer; ReviveDelay, NoInterOk and NoWatchAdBtn each set
    // the time scale back to 1.
    if (SoundController::instance != nullptr) SoundController::instance->GamePlayMusicOff();
    if (GamePrefs::GetSound() == 2) SoundController::click();
    tp::AudioListener::setPaused(true);
    if (refs() != nullptr) setActiveIfAlive(refs()->watchAdRevive, true);
    world().setTimeScale(0);
    Timer::timerIsRunning = false;
}

void GamePlayBtns::ShowRewardedAdRevive() {
    SoundController::click();
    MobAdsNetwork* ads = MobAdsNetwork::live();
    // Being offline and having no ad service end the same way: the noInternet panel opens while
    // the offer is still active, and this handler leaves the game frozen.
    if (tp::device().internetReachability() == tp::Reachability::None || ads == nullptr) {
        if (refs() != nullptr) setActiveIfAlive(refs()->noInternet, true);
        return;
    }
    // The answer may come after the scene is gone: test the handler first.
    tp::ComponentRef<GamePlayBtns> self(this);
    ads->ShowRewardedAd(
        [self] {
            if (GamePlayBtns* b = self.get()) b->Revive();
        },
        [self] {
            if (GamePlayBtns* b = self.get()) b->RewardFailedRevive();
        });
}

void GamePlayBtns::Revive() {
    // The reward callback only starts the routine; the player and panels change at the end of the
    // frame, outside the callback. That wait depends on frames, not scaled seconds, so the frozen
    // time scale does not hold it up.
    startRoutine(ReviveDelay());
}

void GamePlayBtns::RewardFailedRevive() {
    Analytics::rewardedVideoFailed("GamePlay", "Revive", 1);
    if (refs() != nullptr) setActiveIfAlive(refs()->noInternet, true);
}

void GamePlayBtns::NoInterOk() {
    world().setTimeScale(1);
    Timer::timerIsRunning = true;
    SoundController::click();
    if (refs() != nullptr) {
        setActiveIfAlive(refs()->watchAdRevive, false);
        setActiveIfAlive(refs()->noInternet, false);
    }
    unpauseSound();
}

void GamePlayBtns::NoWatchAdBtn() {
    world().setTimeScale(1);
    SoundController::click();
    if (refs() != nullptr) setActiveIfAlive(refs()->watchAdRevive, false);
    unpauseSound();
}

tp::Routine GamePlayBtns::ReviveDelay() {
    co_await tp::endOfFrame();
    RespawnPlayer();
    GamePlayReferences* r = refs();
    if (r != nullptr) {
        if (tp::Slider* bar = r->slider.get()) {
            // The range is set before the value, so 1 means a full bar whatever maximum was there
            // before.
            bar->setMaxValue(1);
            bar->setValue(1);
        }
    }
    // Brought back after the clock ran out, the wolf would fail again at once: the task's
    // clock starts over from its whole limit. After any other failure the time left stays.
    if (Timer::timedOut() && Level::instance != nullptr)
        Timer::setLimit(Level::instance->currentTimeLimit());
    // Started only after the limit above has been renewed, so an expired clock is not set running
    // at zero.
    Timer::timerIsRunning = true;
    if (r != nullptr) {
        setActiveIfAlive(r->watchAdRevive, false);
        setActiveIfAlive(r->levelFailed, false);
    }
    unpauseSound();
    if (SoundController::instance != nullptr) SoundController::instance->GamePlayMusicOn();
    if (r != nullptr) {
        r->setControlsEnabled(true);
        r->setMiniMapEnabled(true);
    }
    if (GamePlayManager* manager = GamePlayManager::instance) {
        // The same attempt goes on: its next end counts again.
        manager->resumeAttempt();
        manager->SetSettings();
    }
    NativeAd::setCanvasEnabled(false);
    // Time resumes after the player, clock, sound and controls have been handled, so the next
    // running frame finds the revive complete.
    world().setTimeScale(1);
    Analytics::rewardGivenToUser("GamePlay", "Revived", 1);
}

void GamePlayBtns::RespawnPlayer() {
    GamePlayReferences* r = refs();
    tp::SceneObject* wolf = r != nullptr ? r->Player.get() : nullptr;
    // Without a player the respawn is skipped, yet ReviveDelay still goes on to restore clock and
    // panels.
    if (wolf == nullptr) return;
    tp::Vec3 forward = wolf->forward();
    if (auto* controller = wolf->getComponent<tp::AnimalCharacter>()) {
        controller->setStatActive("Health", true);
        controller->setStatsEnabled(true);
        controller->setModesEnabled(true);
        controller->resetStat("Health");
        forward = controller->forward();
    }
    const tp::Vec3 p = wolf->position();
    // Thirty units ahead by the horizontal parts of forward, without renormalising: from x 100, z
    // 40 facing (0, 0, 1) gives z 70, while a pitched (0, -0.6, 0.8) gives only z 64.
    tp::Vec3 target{p.x + 30 * forward.x, p.y, p.z + 30 * forward.z};
    if (tp::Terrain* terrain = tp::Terrain::active()) {
        // Never past the edge of the world: the ridge that bounds a level stands within the
        // terrain's outer 10 metres, and beyond the grid there is no ground to stand on.
        constexpr float kInsideEdge = 10.5f;
        const tp::Vec3 lo = terrain->origin();
        // Samples enclose one gap fewer than their number: 201 at spacing 2 span 400 units, which
        // limits x to 10.5 to 389.5 from the origin.
        const float spanX = static_cast<float>(terrain->width() - 1) * terrain->spacing();
        const float spanZ = static_cast<float>(terrain->depth() - 1) * terrain->spacing();
        // std::clamp requires a lower bound no greater than the upper; a terrain less than 21
        // units wide would break that, so its coordinate is left unclamped.
        if (spanX > 2 * kInsideEdge)
            target.x = std::clamp(target.x, lo.x + kInsideEdge, lo.x + spanX - kInsideEdge);
        if (spanZ > 2 * kInsideEdge)
            target.z = std::clamp(target.z, lo.z + kInsideEdge, lo.z + spanZ - kInsideEdge);
        // Sampled after the clamp, since the height belongs to the final x and z.
        target.y = terrain->sampleHeight(target);
    }
    // Placed before activation, so an inactive player does not reappear at the old spot.
    wolf->setPosition(target);
    wolf->setActive(true);
    tp::trace().emit("player_respawned", {{"x", static_cast<double>(target.x)},
                                          {"y", static_cast<double>(target.y)},
                                          {"z", static_cast<double>(target.z)}});
}
