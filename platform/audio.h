// The sound device as the game sees it: a set of sources, each playing one named clip, and one
// listener whose global pause silences every source except those marked to ignore it (the
// pause menu's own button sounds). The game reaches audio only through this interface; a
// backend (OpenAL Soft, or the null device for headless runs and tests) decides how it sounds.
//
// The audio model every backend keeps exactly:
//   - A source is playing from play() until stop(), until its clip ends (when not looping) or
//     until it is destroyed. play() on a playing source restarts its clip from the beginning.
//   - While the listener is paused, a source that does not ignore the pause keeps its playing
//     state but does not advance and is not heard; unpausing resumes it where it was. A source
//     that ignores the pause goes on advancing and is heard.
//   - A playing source at volume 0 is not heard but still advances (music switched off keeps
//     its place). So: heard = playing && volume > 0 && (!listenerPaused || ignoresPause).
//   - Playback advances in real (unscaled) seconds, given to update(): sounds go on when the
//     game's time scale is 0.
//
// Units: seconds for time, 0..1 for volume (linear gain), metres for positions.
// Ownership: the device owns every source; the game holds plain handles (SourceId). A handle of
// a destroyed source is stale: every call with it is a safe no-op and every query answers
// "nothing" (not playing, volume 0, not heard).
// Threads: every call comes from the main thread.
// Bad data (a volume outside 0..1 or not finite, a negative or non-finite time step, a clip the
// device does not know) is logged once per kind of problem and replaced by a safe value; it
// never crashes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/math.h"

namespace tp {

// Names one source. A default handle names nothing. The generation tells a reused slot from the
// source that held it before, so a stale handle never reaches a newer source.
struct SourceId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 is never live
    bool operator==(const SourceId&) const = default;
    bool isNull() const { return generation == 0; }
};

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    // --- sources -------------------------------------------------------------------------
    // A new source: no clip, stopped, volume 1, not looping, obeying the listener pause, not
    // positional. debugName (usually the owning object's path) only appears in log lines.
    virtual SourceId createSource(std::string_view debugName) = 0;
    // Stops and frees the source; its handle becomes stale. Destroying twice is harmless.
    virtual void destroySource(SourceId source) = 0;

    // The clip the next play() starts. Changing the clip of a playing source takes effect at
    // the next play(); the current sound goes on.
    virtual void setClip(SourceId source, std::string_view clip) = 0;
    // Starts the clip from its beginning (restarting it if it was playing).
    virtual void play(SourceId source) = 0;
    // Stops and rewinds. Stopping a stopped source does nothing.
    virtual void stop(SourceId source) = 0;
    // True from play() until stop() or the clip's end; stays true while the listener pause
    // holds the source.
    virtual bool isPlaying(SourceId source) const = 0;

    // Linear gain, 0..1; values outside are clamped (and logged once).
    virtual void setVolume(SourceId source, float volume) = 0;
    virtual float volume(SourceId source) const = 0;
    // A looping source starts its clip again when it ends, for ever.
    virtual void setLoop(SourceId source, bool loop) = 0;
    virtual bool loops(SourceId source) const = 0;
    // Marks a source to go on playing (and be heard) while the listener is paused.
    virtual void setIgnoreListenerPause(SourceId source, bool ignore) = 0;
    virtual bool ignoresListenerPause(SourceId source) const = 0;
    // World position of a positional (3D) source, or nullopt for a source heard the same
    // everywhere (music, interface sounds).
    virtual void setPosition(SourceId source, std::optional<Vec3> worldPosition) = 0;

    // --- the listener --------------------------------------------------------------------
    virtual void setListenerPaused(bool paused) = 0;
    virtual bool listenerPaused() const = 0;
    // Where the ears are (usually the camera): positional sources are placed relative to it.
    virtual void setListenerPose(Vec3 position, Quat rotation) = 0;

    // What a player would hear now: playing, volume above 0, and not held by the pause.
    virtual bool isHeard(SourceId source) const = 0;

    // Advances playback by realSeconds (unscaled, >= 0): clips run on, ended clips stop,
    // looping clips wrap. Called once a frame by the engine (see engine/audio_listener.h).
    // Cost: linear in the number of sources.
    virtual void update(double realSeconds) = 0;
};

}  // namespace tp
