/*
 * Runs one attempt at a level, from scene load to the panel that ends it. awake hides the level
 * objects and start shows the selected one; after that the work is driven by calls to
 * LevelComplete and LevelFailed. Both pass through attemptOver_, so the first one shuts the other
 * out until resumeAttempt clears it. Completion shows its panel at once, while failure leaves the
 * rest to failedDelay, with sinkPlayer running beside it when the wolf was swept away. Scene
 * objects come from GamePlayReferences and sounds from SoundController, both checked for null
 * before use.
 */
#include "game/level_play/game_play_manager.h"

#include <algorithm>

#include "engine/animal/animal_character.h"
#include "engine/audio_listener.h"
#include "engine/device_services.h"
#include "engine/physics/physics_queries.h"
#include "engine/render/chase_camera.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/ui/label.h"
#include "engine/world.h"
#include "game/ads/mob_ads_network.h"
#include "game/ads/native_ad.h"
#include "game/analytics/analytics.h"
#include "game/front_end/bgm_loop.h"
#include "game/front_end/level_selection.h"
#include "game/level_play/game_play_references.h"
#include "game/level_play/sound_controller.h"
#include "game/level_play/timer.h"
#include "game/saved_state/game_prefs.h"

GamePlayManager* GamePlayManager::instance = nullptr;
int GamePlayManager::levelCompCount = 0;

namespace {
// How fast and how far a wolf swept away sinks while the failed panel waits: its whole height
// in under three seconds, never below the river bed.
constexpr float kSinkSpeed = 0.6f;
// At kSinkSpeed this depth takes 1.6 / 0.6, about 2.7 seconds, just inside the 3 second wait in
// failedDelay. Raising the depth or lowering the speed can leave the wolf still moving when that
// wait ends.
constexpr float kSinkDepth = 1.6f;
}  // namespace

void GamePlayManager::describe(tp::TypeBuilder<GamePlayManager>& t) {
    t.field("reasonText", &GamePlayManager::reasonText)
        .method("LevelComplete", &GamePlayManager::LevelComplete)
        .method("LevelFailed",
                static_cast<void (GamePlayManager::*)()>(&GamePlayManager::LevelFailed))
        .method("LevelFailedFor", &GamePlayManager::LevelFailedFor)
        .method("SetSettings", &GamePlayManager::SetSettings)
        .method("AssignPlayerPosition", &GamePlayManager::AssignPlayerPosition);
}

void GamePlayManager::awake() {
    instance = this;
    // The screen label the coins offer reads: it stays 4 after the menu music object goes.
    BGMLoop::activeScene = 4;
    // The levels are hidden only if GamePlayReferences has already set its Instance, so its awake
    // has to come before this one.
    if (GamePlayReferences* refs = GamePlayReferences::Instance)
        for (const auto& level : refs->Levels)
            setActiveIfAlive(level, false);
}

void GamePlayManager::onDestroy() {
    // The wolf and the camera go with the scene: nothing to hand back.
    sinking_ = false;
    // The check keeps a manager that has since taken over instance from being cleared by the old
    // one's destruction.
    if (instance == this) instance = nullptr;
}

void GamePlayManager::start() {
    if (MobAdsNetwork* ads = MobAdsNetwork::live()) ads->HideBanner();
    tp::device().setScreenNeverSleeps(true);
    GamePlayReferences* refs = GamePlayReferences::Instance;
    const int level = LevelSelection::checkedLevel(refs != nullptr ? refs->Levels.size() : 10);
    Analytics::LogLevelStart(level);
    // Levels count from 1 and the list from 0, so level 3 switches on Levels[2]. The size check
    // keeps an empty or short list from being read past its end.
    if (refs != nullptr && static_cast<std::size_t>(level) <= refs->Levels.size())
        setActiveIfAlive(refs->Levels[static_cast<std::size_t>(level - 1)], true);
    // Only the gameplay music plays here.
    if (BGMLoop* menuMusic = BGMLoop::live()) world().destroy(&menuMusic->object());
    SetSettings();
    NativeAd::setCanvasEnabled(false);
}

// Puts the stored settings into effect. LevelComplete and failedDelay pause the listener, and
// calling this again sets it back to the stored choice, where 2 means sound on and other values
// pause it. A stored sensitivity of 50 becomes 0.5.
void GamePlayManager::SetSettings() {
    tp::ChaseCamera::setSettings(
        {.recentre = GamePrefs::GetCameraRecentre() != 1,
         .invertY = GamePrefs::GetCameraInvert() == 2,
         .sensitivity = static_cast<float>(GamePrefs::GetCameraSensitivity()) / 100.0f});
    tp::AudioListener::setPaused(GamePrefs::GetSound() != 2);
    if (SoundController::instance != nullptr) SoundController::instance->GamePlayMusicOn();
}

void GamePlayManager::AssignPlayerPosition() {
    GamePlayReferences* refs = GamePlayReferences::Instance;
    if (refs == nullptr) return;
    // Turns the level into a list index, so level 4 uses PlayerPos[3]. The bounds test below also
    // covers an empty list, and without a wolf or a start point the wolf is left where it stands.
    const auto index =
        static_cast<std::size_t>(LevelSelection::checkedLevel(refs->PlayerPos.size()) - 1);
    tp::SceneObject* wolf = refs->Player.get();
    tp::SceneObject* point =
        index < refs->PlayerPos.size() ? refs->PlayerPos[index].get() : nullptr;
    if (wolf == nullptr || point == nullptr) return;
    wolf->setPosition(point->position());
    wolf->setEulerAngles(point->eulerAngles());
}

void GamePlayManager::LevelComplete() {
    if (attemptOver_) return;
    // Set before any other work, so a second call cannot save, log or count the same completion
    // again.
    attemptOver_ = true;
    const int level = LevelSelection::SelectedLevel;
    tp::trace().emit("level_complete", {{"level", level}});
    GamePlayReferences* refs = GamePlayReferences::Instance;
    SoundController* sounds = SoundController::instance;
    if (sounds != nullptr) sounds->GamePlayMusicOff();
    GamePrefs::setLevelCompleted(level);
    Analytics::LogLevelComplete(level);
    if (refs != nullptr) setActiveIfAlive(refs->Player, false);
    if (GamePrefs::GetVibration() == 2) tp::device().vibrate();
    // The pause silences whatever obeys the listener. The completion sound and the button sound
    // are therefore exempted from it, the second so that the panel's buttons can still be heard.
    tp::AudioListener::setPaused(true);
    if (GamePrefs::GetSound() == 2 && sounds != nullptr) {
        if (tp::AudioSource* s = sounds->levelCompleteSound.get()) {
            s->setIgnoreListenerPause(true);
            s->play();
        }
        if (tp::AudioSource* s = sounds->normalBtnSound.get()) s->setIgnoreListenerPause(true);
    }
    Timer::timerIsRunning = false;
    ++levelCompCount;
    // The count is static and goes back to 0 when the prompt shows, so while GetRateUs stays 0 the
    // prompt comes with the third, sixth and ninth completions.
    if (GamePrefs::GetRateUs() == 0 && levelCompCount == 3) {
        levelCompCount = 0;
        if (refs != nullptr) setActiveIfAlive(refs->rateUsPanel, true);
    }
    if (refs == nullptr) return;
    refs->setControlsEnabled(false);
    // Level 9 still gets the ordinary panel; level 10 gets the one for the last level.
    setActiveIfAlive(level > 9 ? refs->lastLevelComplete : refs->levelComplete, true);
    NativeAd::setCanvasEnabled(true);
}

void GamePlayManager::LevelFailed(FailReason reason) {
    if (attemptOver_) return;
    attemptOver_ = true;
    // Kept in a member because failedDelay reads it for the panel's text only after its wait.
    failReason_ = reason;
    tp::trace().emit("level_failed", {{"level", LevelSelection::SelectedLevel},
                                      {"reason", std::string(failReasonText(reason))}});
    if (GamePlayReferences* refs = GamePlayReferences::Instance) {
        refs->setControlsEnabled(false);
        refs->setMiniMapEnabled(false);
    }
    Timer::timerIsRunning = false;
    if (reason == FailReason::SweptAway) startSinking();
    startRoutine(failedDelay());
}

// Without an active wolf this returns with sinking_ still false, so stopSinking then has nothing
// to undo. The wolf and the camera are remembered so that stopSinking switches on again what was
// switched off here.
void GamePlayManager::startSinking() {
    GamePlayReferences* refs = GamePlayReferences::Instance;
    tp::SceneObject* wolf = refs != nullptr ? refs->Player.get() : nullptr;
    if (wolf == nullptr || !wolf->activeInHierarchy()) return;
    // The wolf's own movement (its gravity keeps it on the river bed) stops while it sinks.
    if (auto* animal = wolf->getComponent<tp::AnimalCharacter>()) animal->setEnabled(false);
    // The camera holds its place above the water and watches the wolf go under, rather than
    // following it down into the bank.
    if (tp::SceneObject* camera = refs->freeLookCamera.get())
        if (auto* chase = camera->getComponent<tp::ChaseCamera>()) {
            chase->setEnabled(false);
            heldCamera_ = tp::ObjectRef(camera);
        }
    sinkingWolf_ = tp::ObjectRef(wolf);
    sinking_ = true;
    startRoutine(sinkPlayer());
}

// Called after every failure, sunk or not, hence the early return. Clearing sinking_ also makes
// sinkPlayer end the next time it wakes. The references may have died in the meantime, so each is
// looked up again before its component is enabled.
void GamePlayManager::stopSinking() {
    if (!sinking_) return;
    sinking_ = false;
    if (tp::SceneObject* wolf = sinkingWolf_.get())
        if (auto* animal = wolf->getComponent<tp::AnimalCharacter>()) animal->setEnabled(true);
    if (tp::SceneObject* camera = heldCamera_.get())
        if (auto* chase = camera->getComponent<tp::ChaseCamera>()) chase->setEnabled(true);
    sinkingWolf_ = {};
    heldCamera_ = {};
}

tp::Routine GamePlayManager::sinkPlayer() {
    tp::SceneObject* wolf = sinkingWolf_.get();
    if (wolf == nullptr) co_return;
    const tp::Vec3 from = wolf->position();
    float bottom = from.y - kSinkDepth;
    // The higher of the two limits wins. From a height of 5 over a bed at 4, the depth allows 3.4
    // but the bed allows 3.8, so the wolf stops at 3.8. Where no terrain height is found, the
    // depth alone decides.
    if (auto bed = tp::terrainHeightAt(from.x, from.z)) bottom = std::max(bottom, *bed - 0.2f);
    while (sinking_) {
        co_await tp::nextFrame();
        // The wolf may be destroyed or the sinking stopped while the routine is suspended, so both
        // are checked again before the wolf is moved.
        wolf = sinkingWolf_.get();
        if (!sinking_ || wolf == nullptr) co_return;
        tp::Vec3 at = wolf->position();
        // Scaled by the frame time, so the speed does not depend on the frame rate: a frame of 0.1
        // seconds lowers the wolf by 0.06. The max holds it at bottom once it arrives.
        at.y = std::max(bottom, at.y - kSinkSpeed * world().time().deltaTime);
        wolf->setPosition(at);
    }
}

tp::Routine GamePlayManager::failedDelay() {
    co_await tp::waitScaled(3.0);
    // Comes before the wolf is hidden, so that its movement and the chase camera are already
    // enabled again if the wolf is brought back.
    stopSinking();
    SoundController* sounds = SoundController::instance;
    GamePlayReferences* refs = GamePlayReferences::Instance;
    if (sounds != nullptr) sounds->GamePlayMusicOff();
    Analytics::LogLevelFail(LevelSelection::SelectedLevel);
    if (refs != nullptr) setActiveIfAlive(refs->Player, false);
    tp::AudioListener::setPaused(true);
    if (GamePrefs::GetSound() == 2) {
        if (sounds != nullptr) {
            if (tp::AudioSource* s = sounds->levelFailedSound.get()) {
                s->setIgnoreListenerPause(true);
                s->play();
            }
            if (tp::AudioSource* s = sounds->normalBtnSound.get()) s->setIgnoreListenerPause(true);
        }
        if (GamePrefs::GetVibration() == 2) tp::device().vibrate();
    }
    if (tp::Label* label = reasonText.get())
        label->setText(std::string(failReasonText(failReason_)));
    if (refs != nullptr) setActiveIfAlive(refs->levelFailed, true);
    NativeAd::setCanvasEnabled(true);
}

void GamePlayManager::onApplicationQuit() {
    Analytics::LogEvent("GamePlay", "QuitGame", 1);
}
