/*
 * Plays the clips of one clip set on an object, with ClipPlayback holding the time, the queue and
 * the pose. A clip name passes through clipIndex, which reads the file if needed and turns the
 * name into an index; a negative index ends the call there. lateUpdate then binds the parts when
 * needed, advances and writes the pose. loadTried_ and played_ carry the state between calls:
 * whether the file was tried, and whether some clip was already asked for.
 */
#include "engine/animation/animation.h"

#include <algorithm>

#include "engine/animation/clip_library.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {

void Animation::describe(TypeBuilder<Animation>& t) {
    t.field("clips", &Animation::clips_)
        .field("playAutomatically", &Animation::playAutomatically_)
        .field("defaultClip", &Animation::defaultClip_);
}

bool Animation::ensureClips() {
    // One attempt per file: after a failure the set stays null, so later calls return false
    // without reading or logging again until setClips clears loadTried_.
    if (loadTried_) return playback_.clips() != nullptr;
    loadTried_ = true;
    if (clips_.empty()) {
        logWarning("animation " + object().path() + ": no clips file set; it plays nothing");
        return false;
    }
    auto set = clipLibrary().get(resolveClipPath(clips_));
    if (!set) {
        logError("animation " + object().path() + ": " + set.error().message);
        return false;
    }
    playback_.setClips(set.value());
    return true;
}

const ClipSet* Animation::clipSet() {
    return ensureClips() ? playback_.clips() : nullptr;
}

void Animation::setClips(std::string clips) {
    clips_ = std::move(clips);
    // isPlaying and current never load the file, so with the set dropped they answer false and
    // empty until the next use reads the new one.
    playback_.setClips(nullptr);
    loadTried_ = false;
    unknownNames_.clear();
}

void Animation::rebind() {
    if (ensureClips()) playback_.bindParts(object());
}

// -1 stands for both a missing set and an unknown name; callers only test the sign.
int Animation::clipIndex(std::string_view clip) {
    if (!ensureClips()) return -1;
    const int index = playback_.clips()->indexOf(clip);
    if (index >= 0) return index;
    if (std::find(unknownNames_.begin(), unknownNames_.end(), clip) == unknownNames_.end()) {
        unknownNames_.emplace_back(clip);
        logWarning("animation " + object().path() + ": no clip \"" + std::string(clip) + "\" in " +
                   playback_.clips()->file + "; ignored");
    }
    return -1;
}

void Animation::tracePlayed(int clip) {
    if (!trace().enabled()) return;
    trace().emit("clip_played",
                 {{"path", object().path()},
                  {"clip", playback_.clips()->clips[static_cast<std::size_t>(clip)].name}});
}

void Animation::play(std::string_view clip) {
    const int index = clipIndex(clip);
    if (index < 0) return;
    // Set only after the name resolved, so a misspelled clip does not keep the automatic one from
    // starting.
    played_ = true;
    playback_.play(index);
    tracePlayed(index);
}

void Animation::crossFade(std::string_view clip, float seconds) {
    const int index = clipIndex(clip);
    if (index < 0) return;
    played_ = true;
    // Fading to the clip that already plays would disturb it, so a script may repeat the call
    // every frame; nothing is traced then.
    if (playback_.current() == index && playback_.playing()) return;
    playback_.crossFade(index, seconds);
    tracePlayed(index);
}

void Animation::playQueued(std::string_view clip) {
    const int index = clipIndex(clip);
    if (index < 0) return;
    played_ = true;
    // Asked before enqueue, which may itself start the clip. A clip that has to wait is not traced
    // here.
    const bool startsNow = !playback_.playing();
    playback_.enqueue(index);
    if (startsNow) tracePlayed(index);
}

bool Animation::isPlaying(std::string_view clip) const {
    const ClipSet* set = playback_.clips();
    return set != nullptr && playback_.playing() && playback_.current() >= 0 &&
           set->clips[static_cast<std::size_t>(playback_.current())].name == clip;
}

std::string_view Animation::current() const {
    const ClipSet* set = playback_.clips();
    if (set == nullptr || playback_.current() < 0) return {};
    return set->clips[static_cast<std::size_t>(playback_.current())].name;
}

void Animation::stop() {
    playback_.stop();
}

void Animation::start() {
    if (!ensureClips() || !playAutomatically_ || played_) return;
    // An unknown defaultClip is logged by play and nothing starts; the first clip does not stand
    // in for it.
    if (defaultClip_.empty())
        play(playback_.clips()->clips.front().name);
    else
        play(defaultClip_);
}

void Animation::lateUpdate() {
    if (!ensureClips()) return;
    if (!playback_.partsBound()) playback_.bindParts(object());
    playback_.advance(object(), world().time().deltaTime);
    playback_.applyPoseIfSeen(object());
}

}  // namespace tp
