#include "engine/audio_listener.h"

#include <memory>

#include "engine/audio_source.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/ui/camera.h"
#include "engine/world.h"

namespace tp {

namespace {

// The engine's side of the listener. It outlives any one device, so a device made current
// later (the null device after a sound card fails) starts in the same state.
struct ListenerState {
    AudioDevice* device = nullptr;
    bool paused = false;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

ListenerState& listener() {
    static ListenerState state;
    return state;
}

}  // namespace

void setAudioDevice(AudioDevice* device) {
    ListenerState& state = listener();
    if (device == state.device) return;
    AudioDevice* previous = state.device;
    state.device = device;
    if (device != nullptr) {
        device->setListenerPaused(state.paused);
        device->setListenerPose(state.position, state.rotation);
    }
    AudioSource::switchDevice(previous, device);
}

AudioDevice* audioDevice() {
    return listener().device;
}

int attachAudio(World& world) {
    // The hook measures each frame by the world's real clock rather than its float delta, so
    // long runs add up to the same seconds the world counts and clips end on the right frame.
    // The world may copy its hooks while it runs them, so the last reading is shared rather
    // than kept in the hook itself.
    auto last = std::make_shared<double>(world.time().realTime);
    return world.addHook(World::Phase::PostFrame, [&world, last] {
        const double now = world.time().realTime;
        const double step = now - *last;
        *last = now;
        // The listener hears from where the main camera looks, so animals sound from their
        // side of the screen and fade with distance.
        if (Camera* camera = Camera::main())
            AudioListener::setPose(camera->object().position(), camera->object().rotation());
        if (AudioDevice* device = audioDevice()) device->update(step);
    });
}

void AudioListener::setPaused(bool paused) {
    ListenerState& state = listener();
    if (paused == state.paused) return;
    state.paused = paused;
    if (state.device != nullptr) state.device->setListenerPaused(paused);
    trace().emit("listener_pause", {{"paused", paused}});
}

bool AudioListener::paused() {
    return listener().paused;
}

void AudioListener::setPose(const Vec3& position, const Quat& rotation) {
    ListenerState& state = listener();
    state.position = position;
    state.rotation = rotation;
    if (state.device != nullptr) state.device->setListenerPose(position, rotation);
}

}  // namespace tp
