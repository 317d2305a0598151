#include "backends/openal_audio/openal_audio.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "backends/openal_audio/sound_synth.h"
#include "engine/log.h"

namespace tp {

struct OpenAlAudio::Context {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool canTellDisconnect = false;
};

namespace {

// Fixed frame steps rarely add up to a clip's length exactly (sixty steps of 1/60 s may sum to
// a hair under one second). Counting a clip as ended within a microsecond of its length makes
// it end on the frame a player would expect instead of one frame late.
constexpr double kEndTolerance = 1e-6;

std::string formatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string hex(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(code));
    return text;
}

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The engine's frame has +z forward with +x to the right; OpenAL's looks down -z with +x to
// the right. Mirroring z maps one onto the other and keeps left and right where they are.
Vec3 toAl(const Vec3& v) {
    return {v.x, v.y, -v.z};
}

}  // namespace

std::unique_ptr<OpenAlAudio> OpenAlAudio::open(const ClipTable& clips) {
    auto al = std::make_unique<Context>();
    al->device = alcOpenDevice(nullptr);
    if (al->device == nullptr) {
        logWarning("openal audio: no sound device could be opened; the game runs without sound");
        return nullptr;
    }
    al->context = alcCreateContext(al->device, nullptr);
    if (al->context == nullptr || alcMakeContextCurrent(al->context) == ALC_FALSE) {
        const ALCenum error = alcGetError(al->device);
        if (al->context != nullptr) alcDestroyContext(al->context);
        alcCloseDevice(al->device);
        logWarning("openal audio: the sound device opened but gave no mixing context (error " +
                   hex(error) + "); the game runs without sound");
        return nullptr;
    }
    al->canTellDisconnect = alcIsExtensionPresent(al->device, "ALC_EXT_disconnect") == ALC_TRUE;
    ALCint rate = 0;
    alcGetIntegerv(al->device, ALC_FREQUENCY, 1, &rate);
    std::unique_ptr<OpenAlAudio> audio(new OpenAlAudio(std::move(al), false, rate));
    for (const auto& [name, seconds] : clips)
        audio->registerClip(name, seconds);
    audio->prepareAllClips();
    const ALCchar* name = alcGetString(audio->al_->device, ALC_DEVICE_SPECIFIER);
    logInfo("openal audio: playing through '" + std::string(name != nullptr ? name : "?") +
            "' at " + std::to_string(rate) + " Hz");
    return audio;
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::openLoopback(const ClipTable& clips, int outputRate) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        logWarning("openal audio: this OpenAL has no loopback device (ALC_SOFT_loopback)");
        return nullptr;
    }
    auto al = std::make_unique<Context>();
    al->device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (al->device == nullptr) {
        logWarning("openal audio: the loopback device did not open");
        return nullptr;
    }
    if (alcIsRenderFormatSupportedSOFT(al->device, outputRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) !=
        ALC_TRUE) {
        alcCloseDevice(al->device);
        logWarning("openal audio: the loopback device cannot mix stereo floats at " +
                   std::to_string(outputRate) + " Hz");
        return nullptr;
    }
    // Plain stereo panning and no limiter, so what tests measure is the mix itself.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 outputRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    al->context = alcCreateContext(al->device, attributes);
    if (al->context == nullptr) {
        const ALCenum error = alcGetError(al->device);
        alcCloseDevice(al->device);
        logWarning("openal audio: the loopback device gave no mixing context (error " + hex(error) +
                   ")");
        return nullptr;
    }
    alcMakeContextCurrent(al->context);
    std::unique_ptr<OpenAlAudio> audio(new OpenAlAudio(std::move(al), true, outputRate));
    for (const auto& [name, seconds] : clips)
        audio->registerClip(name, seconds);
    return audio;
}

OpenAlAudio::OpenAlAudio(std::unique_ptr<Context> context, bool loopback, int outputRate)
    : al_(std::move(context)), loopback_(loopback), outputRate_(outputRate) {
    bind();
    // Inverse distance is how sound fades in the open; the clamp keeps a source closer than
    // the reference distance from growing louder than its own volume.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Sources carry no velocities, so there is no Doppler shift to make.
    alDopplerFactor(0.0f);
    setListenerPose(Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

OpenAlAudio::~OpenAlAudio() {
    bind();
    for (unsigned voice : allVoices_) {
        alSourceStop(voice);
        alSourcei(voice, AL_BUFFER, 0);
    }
    if (!allVoices_.empty())
        alDeleteSources(static_cast<ALsizei>(allVoices_.size()), allVoices_.data());
    for (auto& [name, clip] : clips_)
        if (clip.buffer != 0) alDeleteBuffers(1, &clip.buffer);
    if (!retiredBuffers_.empty())
        alDeleteBuffers(static_cast<ALsizei>(retiredBuffers_.size()), retiredBuffers_.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(al_->context);
    alcCloseDevice(al_->device);
}

void OpenAlAudio::bind() const {
    if (alcGetCurrentContext() != al_->context) alcMakeContextCurrent(al_->context);
}

void OpenAlAudio::warnOnce(bool& flag, const std::string& text) {
    if (flag) return;
    flag = true;
    logWarning(text);
}

bool OpenAlAudio::checkAl(const char* what) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return false;
    warnOnce(warnedAlError_, "openal audio: OpenAL error " + hex(error) + " while " + what +
                                 "; that sound may be missing");
    return true;
}

// --- clips -------------------------------------------------------------------------------

void OpenAlAudio::registerClip(std::string_view name, double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) {
        warnOnce(warnedClipLength_, "openal audio: clip '" + std::string(name) + "' has length " +
                                        formatNumber(seconds) +
                                        " s, which is not a positive number; using " +
                                        formatNumber(kDefaultClipSeconds) + " s");
        seconds = kDefaultClipSeconds;
    }
    auto it = clips_.find(name);
    if (it == clips_.end()) {
        clips_.emplace(std::string(name), Clip{seconds});
        return;
    }
    Clip& clip = it->second;
    if (clip.seconds == seconds) return;
    // The old sound may still be playing on a voice; it is deleted once nothing plays it.
    if (clip.buffer != 0) retiredBuffers_.push_back(clip.buffer);
    clip = Clip{seconds};
    collectRetiredBuffers();
}

std::optional<double> OpenAlAudio::clipSeconds(std::string_view name) const {
    auto it = clips_.find(name);
    if (it == clips_.end()) return std::nullopt;
    return it->second.seconds;
}

void OpenAlAudio::prepareAllClips() {
    for (auto& [name, clip] : clips_)
        if (!clip.made) makeClip(name, clip);
}

void OpenAlAudio::makeClip(const std::string& name, Clip& clip) {
    clip.made = true;
    std::optional<std::vector<std::int16_t>> pcm = synthesiseClip(name, clip.seconds);
    if (!pcm) {
        if (warnedClips_.insert(name).second)
            logWarning("openal audio: no sound is made for clip '" + name +
                       "'; it plays silent for " + formatNumber(clip.seconds) + " s");
        return;
    }
    bind();
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (checkAl("making a buffer")) return;
    alBufferData(buffer, AL_FORMAT_MONO16, pcm->data(),
                 static_cast<ALsizei>(pcm->size() * sizeof(std::int16_t)), kSynthSampleRate);
    if (checkAl("uploading a clip")) {
        alDeleteBuffers(1, &buffer);
        return;
    }
    clip.buffer = buffer;
}

OpenAlAudio::Clip* OpenAlAudio::clipForPlay(const Slot& slot) {
    auto it = clips_.find(slot.clip);
    if (it == clips_.end()) {
        if (warnedClips_.insert(slot.clip).second) {
            const std::string what =
                slot.clip.empty() ? std::string("no clip") : "unknown clip '" + slot.clip + "'";
            logWarning("openal audio: " + what + " played by " + slot.debugName +
                       "; treating it as " + formatNumber(kDefaultClipSeconds) + " s of silence");
        }
        return nullptr;
    }
    if (!it->second.made) makeClip(it->first, it->second);
    return &it->second;
}

void OpenAlAudio::collectRetiredBuffers() {
    if (retiredBuffers_.empty()) return;
    bind();
    std::erase_if(retiredBuffers_, [this](unsigned buffer) {
        for (const Slot& slot : slots_)
            if (slot.live && slot.voice != 0 && slot.buffer == buffer) return false;
        alDeleteBuffers(1, &buffer);
        return true;
    });
}

// --- voices ------------------------------------------------------------------------------

unsigned OpenAlAudio::acquireVoice() {
    if (!idleVoices_.empty()) {
        const unsigned voice = idleVoices_.back();
        idleVoices_.pop_back();
        return voice;
    }
    bind();
    alGetError();
    ALuint voice = 0;
    alGenSources(1, &voice);
    if (alGetError() != AL_NO_ERROR || voice == 0) {
        warnOnce(warnedVoices_, "openal audio: the mixer has no voices left (" +
                                    std::to_string(allVoices_.size()) +
                                    " in use); further sounds are dropped until some end");
        return 0;
    }
    allVoices_.push_back(voice);
    return voice;
}

void OpenAlAudio::releaseVoice(Slot& slot) {
    if (slot.voice == 0) return;
    bind();
    alSourceStop(slot.voice);
    alSourcei(slot.voice, AL_BUFFER, 0);
    idleVoices_.push_back(slot.voice);
    slot.voice = 0;
    slot.buffer = 0;
    collectRetiredBuffers();
}

std::size_t OpenAlAudio::voiceCount() const {
    return allVoices_.size() - idleVoices_.size();
}

void OpenAlAudio::applySettings(const Slot& slot) {
    alSourcef(slot.voice, AL_GAIN, slot.volume);
    alSourcei(slot.voice, AL_LOOPING, slot.loop ? AL_TRUE : AL_FALSE);
    applyPosition(slot);
}

void OpenAlAudio::applyPosition(const Slot& slot) {
    if (slot.position) {
        const Vec3 p = toAl(*slot.position);
        alSourcei(slot.voice, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(slot.voice, AL_POSITION, p.x, p.y, p.z);
        alSourcef(slot.voice, AL_REFERENCE_DISTANCE, kReferenceDistance);
        alSourcef(slot.voice, AL_MAX_DISTANCE, kMaxDistance);
        alSourcef(slot.voice, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
        // A source on the listener's own position, moving with it: heard centred and at full
        // volume wherever the camera goes.
        alSourcei(slot.voice, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(slot.voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(slot.voice, AL_ROLLOFF_FACTOR, 0.0f);
    }
}

void OpenAlAudio::applyPause(const Slot& slot) {
    if (slot.voice == 0) return;
    ALint state = AL_INITIAL;
    alGetSourcei(slot.voice, AL_SOURCE_STATE, &state);
    if (advances(slot)) {
        // A voice the mixer already ran to its end (its clock ran a little ahead of the
        // game's) is left stopped: playing it again would repeat the clip.
        if (state == AL_PAUSED || state == AL_INITIAL) alSourcePlay(slot.voice);
    } else if (state == AL_PLAYING) {
        alSourcePause(slot.voice);
    }
}

// --- sources -----------------------------------------------------------------------------

OpenAlAudio::Slot* OpenAlAudio::find(SourceId source) {
    if (source.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[source.index];
    return slot.live && slot.generation == source.generation ? &slot : nullptr;
}

const OpenAlAudio::Slot* OpenAlAudio::find(SourceId source) const {
    return const_cast<OpenAlAudio*>(this)->find(source);
}

SourceId OpenAlAudio::createSource(std::string_view debugName) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    // A reused slot starts from the defaults but keeps its generation, which destroySource
    // already moved past every handle given out for the slot before.
    const std::uint32_t generation = slot.generation;
    slot = Slot{};
    slot.generation = generation;
    slot.live = true;
    slot.debugName = std::string(debugName);
    return {index, generation};
}

void OpenAlAudio::destroySource(SourceId source) {
    Slot* slot = find(source);
    if (slot == nullptr) return;
    releaseVoice(*slot);
    slot->live = false;
    slot->playing = false;
    // Generation 0 marks a null handle, so the counter skips it when it wraps.
    slot->generation = slot->generation == UINT32_MAX ? 1 : slot->generation + 1;
    free_.push_back(source.index);
}

void OpenAlAudio::setClip(SourceId source, std::string_view clip) {
    if (Slot* slot = find(source)) slot->clip = std::string(clip);
}

void OpenAlAudio::play(SourceId source) {
    Slot* slot = find(source);
    if (slot == nullptr) return;
    const Clip* clip = clipForPlay(*slot);
    slot->playing = true;
    slot->at = 0;
    slot->length = clip != nullptr ? clip->seconds : kDefaultClipSeconds;
    const unsigned buffer = clip != nullptr ? clip->buffer : 0;
    if (buffer == 0) {
        // A silent clip needs no voice; its playing state runs on all the same.
        releaseVoice(*slot);
        return;
    }
    if (slot->voice == 0) slot->voice = acquireVoice();
    if (slot->voice == 0) return;
    bind();
    // Stopping first rewinds a playing voice and lets it take the new buffer.
    alSourceStop(slot->voice);
    alSourcei(slot->voice, AL_BUFFER, static_cast<ALint>(buffer));
    slot->buffer = buffer;
    applySettings(*slot);
    // A source held by the pause waits at its start; unpausing starts it.
    if (advances(*slot))
        alSourcePlay(slot->voice);
    else
        alSourceRewind(slot->voice);
    checkAl("starting a sound");
    collectRetiredBuffers();
}

void OpenAlAudio::stop(SourceId source) {
    Slot* slot = find(source);
    if (slot == nullptr) return;
    slot->playing = false;
    slot->at = 0;
    releaseVoice(*slot);
}

bool OpenAlAudio::isPlaying(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr && slot->playing;
}

void OpenAlAudio::setVolume(SourceId source, float volume) {
    Slot* slot = find(source);
    if (slot == nullptr) return;
    // NaN fails every comparison, so it is caught first and treated as silence.
    const float safe = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (safe != volume)
        warnOnce(warnedVolume_, "openal audio: volume " + formatNumber(volume) + " for " +
                                    slot->debugName + " is outside 0..1; using " +
                                    formatNumber(safe));
    slot->volume = safe;
    if (slot->voice != 0) {
        bind();
        alSourcef(slot->voice, AL_GAIN, safe);
    }
}

float OpenAlAudio::volume(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr ? slot->volume : 0.0f;
}

void OpenAlAudio::setLoop(SourceId source, bool loop) {
    Slot* slot = find(source);
    if (slot == nullptr) return;
    slot->loop = loop;
    if (slot->voice != 0) {
        bind();
        alSourcei(slot->voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

bool OpenAlAudio::loops(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr && slot->loop;
}

void OpenAlAudio::setIgnoreListenerPause(SourceId source, bool ignore) {
    Slot* slot = find(source);
    if (slot == nullptr) return;
    slot->ignoresPause = ignore;
    if (slot->voice != 0) {
        bind();
        applyPause(*slot);
    }
}

bool OpenAlAudio::ignoresListenerPause(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr && slot->ignoresPause;
}

void OpenAlAudio::setPosition(SourceId source, std::optional<Vec3> worldPosition) {
    Slot* slot = find(source);
    if (slot == nullptr) return;
    if (worldPosition && !finite(*worldPosition)) {
        warnOnce(warnedPosition_, "openal audio: position of " + slot->debugName +
                                      " is not finite; it is heard without a place");
        worldPosition.reset();
    }
    slot->position = worldPosition;
    if (slot->voice != 0) {
        bind();
        applyPosition(*slot);
    }
}

bool OpenAlAudio::isHeard(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr && advances(*slot) && slot->volume > 0.0f;
}

double OpenAlAudio::playbackSeconds(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr ? slot->at : 0.0;
}

// --- the listener ------------------------------------------------------------------------

void OpenAlAudio::setListenerPaused(bool paused) {
    if (paused == listenerPaused_) return;
    listenerPaused_ = paused;
    bind();
    for (const Slot& slot : slots_)
        if (slot.live) applyPause(slot);
}

void OpenAlAudio::setListenerPose(Vec3 position, Quat rotation) {
    const Vec3 at = rotation * kForward;
    const Vec3 up = rotation * kUp;
    if (!finite(position) || !finite(at) || !finite(up)) {
        warnOnce(warnedPose_,
                 "openal audio: the listener pose is not finite; keeping the last one");
        return;
    }
    bind();
    const Vec3 p = toAl(position);
    const Vec3 a = toAl(at);
    const Vec3 u = toAl(up);
    const ALfloat orientation[] = {a.x, a.y, a.z, u.x, u.y, u.z};
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

// --- time --------------------------------------------------------------------------------

void OpenAlAudio::update(double realSeconds) {
    if (al_->canTellDisconnect && !warnedDisconnect_) {
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(al_->device, ALC_CONNECTED, 1, &connected);
        if (connected == ALC_FALSE)
            warnOnce(warnedDisconnect_,
                     "openal audio: the sound device was disconnected; the game goes on "
                     "without sound");
    }
    if (!std::isfinite(realSeconds) || realSeconds < 0) {
        warnOnce(warnedStep_, "openal audio: time step " + formatNumber(realSeconds) +
                                  " s is not a non-negative number; audio does not advance "
                                  "this frame");
        return;
    }
    for (Slot& slot : slots_) {
        if (!slot.live || !advances(slot)) continue;
        slot.at += realSeconds;
        if (slot.at + kEndTolerance < slot.length) continue;
        if (slot.loop) {
            // A long step may pass the end several times; the remainder is where the clip is.
            slot.at = std::fmod(slot.at, slot.length);
            if (slot.length - slot.at <= kEndTolerance) slot.at = 0;
        } else {
            slot.playing = false;
            slot.at = 0;
            releaseVoice(slot);
        }
    }
}

std::vector<float> OpenAlAudio::renderLoopback(int frames) {
    assert(loopback_ && frames >= 0);
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
    if (frames == 0) return out;
    bind();
    alcRenderSamplesSOFT(al_->device, out.data(), frames);
    return out;
}

}  // namespace tp
