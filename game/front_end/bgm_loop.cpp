/*
 * Shares one menu music source through the static BGM reference. The first component to wake
 * claims it, caches its audio source and starts playback if the saved setting allows. One that
 * wakes while BGM is held never fills its own music reference, so its musicOn and musicOff change
 * nothing.
 */
#include "game/front_end/bgm_loop.h"

#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/world.h"
#include "game/saved_state/game_prefs.h"

tp::ComponentRef<BGMLoop> BGMLoop::BGM;
int BGMLoop::activeScene = 0;

void BGMLoop::describe(tp::TypeBuilder<BGMLoop>& t) {
    t.method("musicOn", &BGMLoop::musicOn).method("musicOff", &BGMLoop::musicOff);
}

void BGMLoop::awake() {
    activeScene = 1;
    if (!BGM) {
        BGM = this;
        // Marks the instance whose removal onDestroy traces; a copy that did not claim BGM goes
        // without a "destroyed" event.
        registered_ = true;
        tp::trace().emit("menu_music", {{"event", "registered"}, {"path", object().path()}});
        music = getComponent<tp::AudioSource>();
        musicOn();
    }
    auto copies = world().findAllWithTag("BGMLoop", true);
    if (copies.size() >= 2) {
        tp::trace().emit("menu_music",
                         {{"event", "copy_destroyed"}, {"path", copies.back()->path()}});
        world().destroy(copies.back());
    }
    object().setSurvivesLoads(true);
}

void BGMLoop::onDestroy() {
    // The game closing is not the music object going away mid-game.
    if (registered_ && !world().tearingDown())
        tp::trace().emit("menu_music", {{"event", "destroyed"}, {"path", object().path()}});
}

void BGMLoop::musicOn() {
    const int setting = GamePrefs::GetMusic();
    // Settings 0 and 2 let the music play; any other value, such as 1, returns before the source
    // is touched.
    if (setting != 2 && setting != 0) return;
    tp::AudioSource* source = music.get();
    if (source == nullptr) return;
    source->setIgnoreListenerPause(true);
    source->setVolume(1);
    if (!source->isPlaying()) source->play();
}

void BGMLoop::musicOff() {
    tp::AudioSource* source = music.get();
    if (source == nullptr) return;
    source->setIgnoreListenerPause(false);
    // The source is muted, not stopped, so a later musicOn that finds it still playing raises the
    // volume without restarting the track.
    source->setVolume(0);
}
