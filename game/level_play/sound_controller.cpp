/*
 * The component publishes itself through the static instance in awake, starts the music in start
 * and withdraws the pointer when destroyed. Both music methods are also registered by name in
 * describe. Switching the music off lowers its volume without stopping the source, so switching it
 * on again resumes mid-track.
 */
#include "game/level_play/sound_controller.h"

#include "engine/type_builder.h"
#include "game/saved_state/game_prefs.h"

SoundController* SoundController::instance = nullptr;

void SoundController::describe(tp::TypeBuilder<SoundController>& t) {
    t.field("gamePlayBGM", &SoundController::gamePlayBGM)
        .field("normalBtnSound", &SoundController::normalBtnSound)
        .field("levelCompleteSound", &SoundController::levelCompleteSound)
        .field("levelFailedSound", &SoundController::levelFailedSound)
        .field("jungleAmbience", &SoundController::jungleAmbience)
        .method("GamePlayMusicOn", &SoundController::GamePlayMusicOn)
        .method("GamePlayMusicOff", &SoundController::GamePlayMusicOff);
}

void SoundController::awake() {
    instance = this;
}

void SoundController::onDestroy() {
    // If another holder has taken the pointer since, it stays with that one.
    if (instance == this) instance = nullptr;
}

void SoundController::start() {
    GamePlayMusicOn();
}

void SoundController::GamePlayMusicOn() {
    // With any other value, including the 0 of a setting never stored, the source is left
    // untouched.
    if (GamePrefs::GetMusic() != 2) return;
    tp::AudioSource* music = gamePlayBGM.get();
    if (music == nullptr) return;
    if (!music->isPlaying()) music->play();
    music->setIgnoreListenerPause(true);
    music->setVolume(1);
}

void SoundController::GamePlayMusicOff() {
    tp::AudioSource* music = gamePlayBGM.get();
    if (music == nullptr) return;
    music->setIgnoreListenerPause(false);
    music->setVolume(0);
}

void SoundController::click() {
    if (instance == nullptr) return;
    if (tp::AudioSource* s = instance->normalBtnSound.get()) s->play();
}
