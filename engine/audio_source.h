// AudioSource: a component that plays one clip on the current audio device (see
// engine/audio_listener.h), as game code and buttons use it.
//
// Scene fields (registered type "AudioSource"):
//   clip                 text, the clip's name ("" for none)
//   volume               number 0..1, default 1 (outside values are clamped, logged once)
//   loop                 true or false, default false
//   playOnAwake          true or false, default false: plays each time the component is enabled
//   ignoreListenerPause  true or false, default false: goes on playing while the listener is
//                        paused (the pause menu's own sounds)
//   spatial              true or false, default false: a 3D source placed at its object's world
//                        position (updated every frame while playing); otherwise heard the same
//                        everywhere
// Bound methods: "Play", "Stop". The app registers the type with AudioSource::registerType().
//
// Lifecycle: the backend source is made in awake and destroyed in onDestroy (or when the
// component goes away with its world). playOnAwake plays in onEnable, so it plays again each
// time the object is activated. Deactivating the object or disabling the component stops the
// sound (and rewinds it), as in a typical engine; nothing resumes it but a new play().
// play() on a component that is not active and enabled does nothing and logs once.
// Every accepted play() emits "sound_played" with "source" (the object's path) in the trace,
// also while no device is set, so the trace shows what the game asked for.
// Main thread only.
#pragma once

#include <cstddef>
#include <string>

#include "engine/audio_listener.h"
#include "engine/component.h"
#include "platform/audio.h"

namespace tp {

template <class T>
class TypeBuilder;

class AudioSource : public Component {
  public:
    AudioSource();
    ~AudioSource() override;

    static void describe(TypeBuilder<AudioSource>& t);
    // Registers the type as "AudioSource" (idempotent); the app calls it at start-up.
    static const TypeInfo& registerType();

    // Starts the clip from the beginning (restarting it if it was playing).
    void play();
    // Stops and rewinds; stopping a stopped source does nothing.
    void stop();
    // True from play() until stop() or the clip's end, also while the listener pause holds it;
    // false when no device is set.
    bool isPlaying() const;
    // What a player would hear now (see platform/audio.h); false when no device is set.
    bool isHeard() const;

    const std::string& clip() const { return clip_; }
    // Takes effect at the next play().
    void setClip(std::string clip);
    float volume() const { return volume_; }
    // 0..1 (outside values are clamped once awake has run); takes effect at once, also on a
    // playing sound.
    void setVolume(float volume);
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }
    bool ignoreListenerPause() const { return ignoreListenerPause_; }
    void setIgnoreListenerPause(bool ignore);
    bool spatial() const { return spatial_; }
    void setSpatial(bool spatial);

    // The backend handle, null before awake, after destruction or while no device is set.
    SourceId sourceId() const { return id_; }

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void lateUpdate() override;

  private:
    friend void setAudioDevice(AudioDevice* device);

    // Moves every component's source from one device to another (either may be null).
    static void switchDevice(AudioDevice* from, AudioDevice* to);

    // Creates the source on device and gives it every setting of this component.
    void createSource(AudioDevice& device);
    void releaseSource();
    // The current device when this component holds a source on it, else nullptr.
    AudioDevice* device() const;
    // volume within 0..1 (NaN as 0), logging the first bad value of this component.
    float clampedVolume(float volume);
    // "AudioSource /Path/To/Object" for log lines.
    std::string label() const;
    void pushPosition(AudioDevice& device);

    std::string clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = false;
    bool ignoreListenerPause_ = false;
    bool spatial_ = false;

    SourceId id_;
    bool wantsSource_ = false;  // awake ran and onDestroy has not
    bool warnedVolume_ = false;
    bool warnedInactive_ = false;
    std::size_t registryIndex_ = 0;  // place in the list of every AudioSource
};

}  // namespace tp
