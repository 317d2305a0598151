// The game's ears: the current audio device, the listener's global pause and pose, and the
// frame hook that advances playback.
//
// The current device is set by the app (OpenAL in the window, NullAudio when headless or when
// no sound card answers) and by tests; it is not owned. With no device set every AudioSource
// call is a safe no-op that reports "not playing": the engine may not know any backend, so it
// keeps no device of its own, and the app always sets one before the first scene loads.
// Switching devices moves every AudioSource over at once: its source is destroyed on the old
// device and made again, with the same settings, on the new one; a source that was playing
// starts again from the beginning there. The old device must still be alive when it is
// switched away from, so a device must stop being current before it is destroyed
// (AudioDeviceScope does that for tests).
//
// The listener's pause lives here, not in the device, so it survives a device switch and the
// trace reports each change ("listener_pause" with "paused"). Main thread only.
#pragma once

#include "engine/math.h"
#include "platform/audio.h"

namespace tp {

class World;

// Makes device current (nullptr for none) and applies the listener's pause and pose to it.
// Setting the device that is already current does nothing.
void setAudioDevice(AudioDevice* device);
AudioDevice* audioDevice();

// Makes a device current for its lifetime and then puts the previous one back.
class AudioDeviceScope {
  public:
    explicit AudioDeviceScope(AudioDevice& device) : previous_(audioDevice()) {
        setAudioDevice(&device);
    }
    ~AudioDeviceScope() { setAudioDevice(previous_); }
    AudioDeviceScope(const AudioDeviceScope&) = delete;
    AudioDeviceScope& operator=(const AudioDeviceScope&) = delete;

  private:
    AudioDevice* previous_;
};

// Adds a post-frame hook to the world that puts the listener where the main camera is
// (Camera::main()) and advances the current device by each frame's real (unscaled) seconds, so
// sounds go on at time scale 0. Returns the hook id for
// World::removeHook. Attach once per world; the app and the tests that let time pass do.
int attachAudio(World& world);

class AudioListener {
  public:
    // Pauses or resumes every source that does not ignore the listener pause. Emits
    // "listener_pause" when the pause changes; setting the same value again emits nothing.
    static void setPaused(bool paused);
    static bool paused();
    // The listener's world pose (usually the camera's), applied to the current device and to
    // every device made current later.
    static void setPose(const Vec3& position, const Quat& rotation);
};

}  // namespace tp
