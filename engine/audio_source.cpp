#include "engine/audio_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/type_builder.h"

namespace tp {

namespace {

// Every AudioSource alive, so a device switch can move their sources. Components are made and
// destroyed on the main thread only, which is what keeps this plain list safe.
std::vector<AudioSource*>& registry() {
    static std::vector<AudioSource*> all;
    return all;
}

}  // namespace

AudioSource::AudioSource() {
    registryIndex_ = registry().size();
    registry().push_back(this);
}

AudioSource::~AudioSource() {
    // A world torn down as a whole does not send onDestroy, so the source is given back here
    // too; releasing twice is harmless.
    releaseSource();
    std::vector<AudioSource*>& all = registry();
    AudioSource* last = all.back();
    all[registryIndex_] = last;
    last->registryIndex_ = registryIndex_;
    all.pop_back();
}

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip_)
        .field("volume", &AudioSource::volume_)
        .field("loop", &AudioSource::loop_)
        .field("playOnAwake", &AudioSource::playOnAwake_)
        .field("ignoreListenerPause", &AudioSource::ignoreListenerPause_)
        .field("spatial", &AudioSource::spatial_)
        .method("Play", &AudioSource::play)
        .method("Stop", &AudioSource::stop);
}

const TypeInfo& AudioSource::registerType() {
    return types().add<AudioSource>("AudioSource");
}

void AudioSource::switchDevice(AudioDevice* from, AudioDevice* to) {
    for (AudioSource* source : registry()) {
        if (!source->wantsSource_) continue;
        bool wasPlaying = false;
        if (from != nullptr && !source->id_.isNull()) {
            wasPlaying = from->isPlaying(source->id_);
            from->destroySource(source->id_);
        }
        source->id_ = {};
        if (to == nullptr) continue;
        source->createSource(*to);
        // The new device cannot pick up where the old one was, so a sound that was playing
        // starts over rather than falling silent.
        if (wasPlaying) to->play(source->id_);
    }
}

void AudioSource::createSource(AudioDevice& device) {
    id_ = device.createSource(object().path());
    device.setClip(id_, clip_);
    device.setVolume(id_, volume_);
    device.setLoop(id_, loop_);
    device.setIgnoreListenerPause(id_, ignoreListenerPause_);
    pushPosition(device);
}

void AudioSource::releaseSource() {
    wantsSource_ = false;
    if (id_.isNull()) return;
    if (AudioDevice* current = audioDevice()) current->destroySource(id_);
    id_ = {};
}

AudioDevice* AudioSource::device() const {
    return id_.isNull() ? nullptr : audioDevice();
}

float AudioSource::clampedVolume(float volume) {
    const float safe = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (safe != volume && !warnedVolume_) {
        warnedVolume_ = true;
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(volume));
        logWarning(label() + ": volume " + text + " is outside 0..1; clamped");
    }
    return safe;
}

std::string AudioSource::label() const {
    // The object is only known to be there once awake has run; before that a component may
    // not be attached to anything yet.
    return wantsSource_ ? "AudioSource " + object().path() : std::string("AudioSource");
}

void AudioSource::pushPosition(AudioDevice& device) {
    device.setPosition(id_, spatial_ ? std::optional<Vec3>(object().position()) : std::nullopt);
}

void AudioSource::awake() {
    wantsSource_ = true;
    // Scene data may carry any number; the device only ever sees a valid volume.
    volume_ = clampedVolume(volume_);
    if (AudioDevice* current = audioDevice()) createSource(*current);
}

void AudioSource::onEnable() {
    if (playOnAwake_) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    releaseSource();
}

void AudioSource::lateUpdate() {
    // A moving 3D source follows its object once a frame, after every script has moved it.
    if (!spatial_) return;
    if (AudioDevice* current = device(); current != nullptr && current->isPlaying(id_))
        pushPosition(*current);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        if (!warnedInactive_) {
            warnedInactive_ = true;
            logWarning(label() + ": play() on an inactive or disabled source does nothing");
        }
        return;
    }
    trace().emit("sound_played", {{"source", object().path()}});
    if (AudioDevice* current = device()) {
        pushPosition(*current);
        current->play(id_);
    }
}

void AudioSource::stop() {
    if (AudioDevice* current = device()) current->stop(id_);
}

bool AudioSource::isPlaying() const {
    AudioDevice* current = device();
    return current != nullptr && current->isPlaying(id_);
}

bool AudioSource::isHeard() const {
    AudioDevice* current = device();
    return current != nullptr && current->isHeard(id_);
}

void AudioSource::setClip(std::string clip) {
    clip_ = std::move(clip);
    if (AudioDevice* current = device()) current->setClip(id_, clip_);
}

void AudioSource::setVolume(float volume) {
    // Before awake the value is kept as given: awake clamps it along with scene data.
    volume_ = wantsSource_ ? clampedVolume(volume) : volume;
    if (AudioDevice* current = device()) current->setVolume(id_, volume_);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (AudioDevice* current = device()) current->setLoop(id_, loop_);
}

void AudioSource::setIgnoreListenerPause(bool ignore) {
    ignoreListenerPause_ = ignore;
    if (AudioDevice* current = device()) current->setIgnoreListenerPause(id_, ignore);
}

void AudioSource::setSpatial(bool spatial) {
    spatial_ = spatial;
    if (AudioDevice* current = device()) pushPosition(*current);
}

}  // namespace tp
