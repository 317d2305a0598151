/*
 * Turns each call on the device into two matching changes: one in the audio model `state_`, which
 * alone decides what is playing and for how long, and one on the OpenAL voice that lets it be
 * heard. A source's voice is looked up by its slot index, taken from a pool in `play()` and handed
 * back when the source stops, is destroyed or is found ended in `update()`. Clips become OpenAL
 * buffers, and a replaced buffer waits in a retired list until no voice holds it. Anything that
 * fails in the mixer leaves a 0 for the voice or buffer, so the source goes on silently.
 */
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

// Holds plain handles and closes nothing by itself: the destructor of the device does that, and
// before a device object exists the opening functions must do it on each failure path.
struct OpenAlAudio::Context {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool canTellDisconnect = false;
};

namespace {

// The %g form drops trailing zeros, so 2.5 reads "2.5" where std::to_string would give "2.500000".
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
    // For example, a point 5 metres ahead, (1, 2, 5), becomes (1, 2, -5).
    return {v.x, v.y, -v.z};
}

}  // namespace

// Opens the device, then a context on it, then makes that context current, because the constructor
// issues OpenAL calls straight away. Clips are registered before `prepareAllClips()`, which walks
// only what is already in the table.
std::unique_ptr<OpenAlAudio> OpenAlAudio::open(const ClipTable& clips) {
    auto al = std::make_unique<Context>();
    al->device = alcOpenDevice(nullptr);
    if (al->device == nullptr) {
        logWarning("openal audio: no sound device could be opened; the game runs without sound");
        return nullptr;
    }
    al->context = alcCreateContext(al->device, nullptr);
    if (al->context == nullptr || alcMakeContextCurrent(al->context) == ALC_FALSE) {
        // The error is read from the device, so this has to come before the device is closed. A
        // context that was created but could not be made current is destroyed first, since a
        // device cannot close while it still has one.
        const ALCenum error = alcGetError(al->device);
        if (al->context != nullptr) alcDestroyContext(al->context);
        alcCloseDevice(al->device);
        logWarning("openal audio: the sound device opened but gave no mixing context (error " +
                   hex(error) + "); the game runs without sound");
        return nullptr;
    }
    // ALC_CONNECTED is a valid query only with this extension, so `update()` asks for it only when
    // this is true.
    al->canTellDisconnect = alcIsExtensionPresent(al->device, "ALC_EXT_disconnect") == ALC_TRUE;
    ALCint rate = 0;
    alcGetIntegerv(al->device, ALC_FREQUENCY, 1, &rate);
    // The constructor is private, which rules out make_unique. `al` is empty after the move, so
    // the device is reached through `audio->al_` from here on.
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
    // Asked of a null device because the extension has to be known before any loopback device can
    // be opened.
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
    // The context below is created with exactly this format, so an unsupported rate or layout is
    // turned away here with its own message.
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
    // The attributes are key and value pairs, and the closing 0 marks their end.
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
    // The distance model, Doppler factor and listener belong to the current context, so binding
    // must come first or another device's settings would be changed.
    bind();
    // Inverse distance is how sound fades in the open; the clamp keeps a source closer than
    // the reference distance from growing louder than its own volume.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Sources carry no velocities, so there is no Doppler shift to make.
    alDopplerFactor(0.0f);
    // The identity rotation at the origin. Going through the setter gives the model and OpenAL the
    // same starting pose.
    setListenerPose(Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// Takes things down in order of dependence: voices let go of their buffers, then voices, buffers,
// context and device go. OpenAL refuses to delete a buffer that is still attached to a source.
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
    // A context should not be current while it is destroyed. Another live device is not harmed by
    // this, as it binds its own context again before its next OpenAL call.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(al_->context);
    alcCloseDevice(al_->device);
}

// The current context is shared by the whole process, so another device may have changed it since
// the last call. Comparing first avoids a needless switch.
void OpenAlAudio::bind() const {
    if (alcGetCurrentContext() != al_->context) alcMakeContextCurrent(al_->context);
}

void OpenAlAudio::warnOnce(bool& flag, const std::string& text) {
    if (flag) return;
    flag = true;
    logWarning(text);
}

// Reading the error also clears it, which is why some callers discard an old one before the step
// they want to judge. One flag serves all callers, so only the device's first error is logged,
// while the return value still reports each one.
bool OpenAlAudio::checkAl(const char* what) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return false;
    warnOnce(warnedAlError_, "openal audio: OpenAL error " + hex(error) + " while " + what +
                                 "; that sound may be missing");
    return true;
}

// --- clips -------------------------------------------------------------------------------

void OpenAlAudio::registerClip(std::string_view name, double seconds) {
    // The state checks the length (logging a bad one) and keeps it; the sound follows it.
    state_.registerClip(name, seconds);
    // The length is read back because the state may have replaced a bad one. Comparing `seconds`
    // itself would then see a change at every repeat of the same bad value.
    const double kept = *state_.clipSeconds(name);
    auto it = clips_.find(name);
    if (it == clips_.end()) {
        clips_.emplace(std::string(name), Clip{kept});
        return;
    }
    Clip& clip = it->second;
    // The same length would give the same samples, so the buffer already made is kept.
    if (clip.seconds == kept) return;
    // The old sound may still be playing on a voice; it is deleted once nothing plays it.
    if (clip.buffer != 0) retiredBuffers_.push_back(clip.buffer);
    // This resets `made` and `buffer`, so the next play synthesises at the new length. The old
    // buffer must be on the retired list by now, or its id would be lost.
    clip = Clip{kept};
    collectRetiredBuffers();
}

void OpenAlAudio::prepareAllClips() {
    for (auto& [name, clip] : clips_)
        if (!clip.made) makeClip(name, clip);
}

void OpenAlAudio::makeClip(const std::string& name, Clip& clip) {
    // Set before the attempt, so a clip with no recipe or a failed upload is not tried again at
    // each play. It keeps buffer 0 and plays silently until it is registered with another length.
    clip.made = true;
    std::optional<std::vector<std::int16_t>> pcm = synthesiseClip(name, clip.seconds);
    if (!pcm) {
        // Registering a new length clears `made` and brings the clip here again; the set of names
        // keeps the warning to one per name.
        if (warnedSilentClips_.insert(name).second)
            logWarning("openal audio: no sound is made for clip '" + name +
                       "'; it plays silent for " + formatNumber(clip.seconds) + " s");
        return;
    }
    bind();
    // Drops any error left by earlier calls, so the checks below judge only this buffer.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (checkAl("making a buffer")) return;
    // The size is in bytes: one second is 44100 samples, or 88200 bytes. OpenAL copies the data,
    // so `pcm` may go at the end of this function.
    alBufferData(buffer, AL_FORMAT_MONO16, pcm->data(),
                 static_cast<ALsizei>(pcm->size() * sizeof(std::int16_t)), kSynthSampleRate);
    if (checkAl("uploading a clip")) {
        alDeleteBuffers(1, &buffer);
        return;
    }
    clip.buffer = buffer;
}

// Looks up the clip the source is set to now, not the one its voice may still hold. The pointer
// refers to a map entry, which stays in place when other clips are added.
const OpenAlAudio::Clip* OpenAlAudio::clipForPlay(SourceId source) {
    auto it = clips_.find(state_.clip(source));
    if (it == clips_.end()) return nullptr;
    if (!it->second.made) makeClip(it->first, it->second);
    return &it->second;
}

void OpenAlAudio::collectRetiredBuffers() {
    if (retiredBuffers_.empty()) return;
    bind();
    // A buffer stays on the list while a voice holds it, even a paused one or one that has run to
    // its end. Returning true removes it from the list just after OpenAL has deleted it.
    std::erase_if(retiredBuffers_, [this](unsigned buffer) {
        for (const Voice& v : voices_)
            if (v.voice != 0 && v.buffer == buffer) return false;
        alDeleteBuffers(1, &buffer);
        return true;
    });
}

// --- voices ------------------------------------------------------------------------------

unsigned OpenAlAudio::acquireVoice() {
    // A reused voice still has the gain, loop flag and place of its last source; `play()`
    // overwrites them through `applySettings()` before starting it.
    if (!idleVoices_.empty()) {
        const unsigned voice = idleVoices_.back();
        idleVoices_.pop_back();
        return voice;
    }
    bind();
    alGetError();
    ALuint voice = 0;
    alGenSources(1, &voice);
    // Running out is an expected outcome here, so it has its own warning instead of going through
    // `checkAl()`. The 0 returned tells `play()` to go on without sound.
    if (alGetError() != AL_NO_ERROR || voice == 0) {
        warnOnce(warnedVoices_, "openal audio: the mixer has no voices left (" +
                                    std::to_string(allVoices_.size()) +
                                    " in use); further sounds are dropped until some end");
        return 0;
    }
    allVoices_.push_back(voice);
    return voice;
}

// Does nothing when no voice is held, so callers need not check. The voice is stopped before its
// buffer is detached, because OpenAL rejects a buffer change on a playing or paused source.
void OpenAlAudio::releaseVoice(Voice& v) {
    if (v.voice == 0) return;
    bind();
    alSourceStop(v.voice);
    alSourcei(v.voice, AL_BUFFER, 0);
    idleVoices_.push_back(v.voice);
    // Cleared before collecting, or this record would still count as a holder of the buffer and
    // keep a retired one alive.
    v.voice = 0;
    v.buffer = 0;
    collectRetiredBuffers();
}

std::size_t OpenAlAudio::voiceCount() const {
    return allVoices_.size() - idleVoices_.size();
}

void OpenAlAudio::applySettings(const Voice& v) {
    alSourcef(v.voice, AL_GAIN, state_.volume(v.source));
    alSourcei(v.voice, AL_LOOPING, state_.loops(v.source) ? AL_TRUE : AL_FALSE);
    applyPosition(v);
}

// Both branches set the relative flag, position and rolloff, because a voice can switch between
// placed and unplaced, or come from the pool with the other kind's values. The caller must have
// bound the context and hold a voice.
void OpenAlAudio::applyPosition(const Voice& v) {
    if (const std::optional<Vec3> position = state_.position(v.source)) {
        const Vec3 p = toAl(*position);
        alSourcei(v.voice, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(v.voice, AL_POSITION, p.x, p.y, p.z);
        // With these values the gain is 3 / (3 + (d - 3)) for a distance d from 3 to 80: at 6
        // metres 0.5, and at 80 metres and beyond 0.0375.
        alSourcef(v.voice, AL_REFERENCE_DISTANCE, kReferenceDistance);
        alSourcef(v.voice, AL_MAX_DISTANCE, kMaxDistance);
        alSourcef(v.voice, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
        // A source on the listener's own position, moving with it: heard centred and at full
        // volume wherever the camera goes.
        alSourcei(v.voice, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(v.voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(v.voice, AL_ROLLOFF_FACTOR, 0.0f);
    }
}

// Compares what the mixer is doing with whether the model's clock runs for this source, and acts
// only on a difference, so repeated calls are harmless. AL_INITIAL is a voice that `play()`
// rewound while the source was held.
void OpenAlAudio::applyPause(const Voice& v) {
    if (v.voice == 0) return;
    ALint state = AL_INITIAL;
    alGetSourcei(v.voice, AL_SOURCE_STATE, &state);
    if (state_.advances(v.source)) {
        // A voice the mixer already ran to its end (its clock ran a little ahead of the
        // game's) is left stopped: playing it again would repeat the clip.
        if (state == AL_PAUSED || state == AL_INITIAL) alSourcePlay(v.voice);
    } else if (state == AL_PLAYING) {
        // Pausing keeps the place in the clip, so a later start goes on from there.
        alSourcePause(v.voice);
    }
}

// --- sources -----------------------------------------------------------------------------

OpenAlAudio::Voice* OpenAlAudio::voiceOf(SourceId source) {
    // The live check must come before the index is used: a stale handle may carry a slot index
    // that now belongs to another source.
    if (!state_.isLive(source)) return nullptr;
    return &voices_[source.index];
}

SourceId OpenAlAudio::createSource(std::string_view debugName) {
    const SourceId source = state_.createSource(debugName);
    // Slots grow to fit the index: index 4 with three slots makes five. A reused slot can be
    // overwritten because `destroySource()` has already returned its voice to the pool.
    if (source.index >= voices_.size()) voices_.resize(source.index + 1);
    voices_[source.index] = Voice{source};
    return source;
}

void OpenAlAudio::destroySource(SourceId source) {
    // The voice goes first, while the handle is still live; afterwards `voiceOf()` would return
    // nullptr and the voice would never get back to the pool.
    if (Voice* v = voiceOf(source)) releaseVoice(*v);
    state_.destroySource(source);
}

// Starts the model first, then tries to give it sound. Each early return after that leaves the
// source playing silently in the model. A source that is already playing keeps its voice and
// starts again from the beginning.
void OpenAlAudio::play(SourceId source) {
    Voice* v = voiceOf(source);
    if (v == nullptr) return;
    // The state starts the clock (and logs a clip the table does not know).
    state_.play(source);
    const Clip* clip = clipForPlay(source);
    const unsigned buffer = clip != nullptr ? clip->buffer : 0;
    // Buffer 0 covers an unknown clip, one with no recipe and a failed upload. The release matters
    // when the source was still sounding with an earlier clip.
    if (buffer == 0) {
        // A silent clip needs no voice; its playing state runs on all the same.
        releaseVoice(*v);
        return;
    }
    if (v->voice == 0) v->voice = acquireVoice();
    if (v->voice == 0) return;
    bind();
    // Stopping first rewinds a playing voice and lets it take the new buffer.
    alSourceStop(v->voice);
    alSourcei(v->voice, AL_BUFFER, static_cast<ALint>(buffer));
    // Recorded so that `collectRetiredBuffers()` can tell which buffers are in use.
    v->buffer = buffer;
    // Applied before the start, so the first samples already have the right volume and place.
    applySettings(*v);
    // A source held by the pause waits at its start; unpausing starts it.
    if (state_.advances(source))
        alSourcePlay(v->voice);
    else
        alSourceRewind(v->voice);
    checkAl("starting a sound");
    // Swapping buffers may have freed a retired one that this voice was the last to hold.
    collectRetiredBuffers();
}

void OpenAlAudio::stop(SourceId source) {
    state_.stop(source);
    if (Voice* v = voiceOf(source)) releaseVoice(*v);
}

void OpenAlAudio::setVolume(SourceId source, float volume) {
    // The state clamps a volume outside 0..1 (logging it); the voice gets what it kept.
    state_.setVolume(source, volume);
    // Without a voice there is nothing more to do: the state keeps the volume and the next
    // `play()` applies it.
    Voice* v = voiceOf(source);
    if (v == nullptr || v->voice == 0) return;
    bind();
    alSourcef(v->voice, AL_GAIN, state_.volume(source));
}

void OpenAlAudio::setLoop(SourceId source, bool loop) {
    state_.setLoop(source, loop);
    Voice* v = voiceOf(source);
    if (v == nullptr || v->voice == 0) return;
    bind();
    // This takes effect on the running voice: with looping turned off, the current pass plays to
    // its end.
    alSourcei(v->voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlAudio::setIgnoreListenerPause(SourceId source, bool ignore) {
    state_.setIgnoreListenerPause(source, ignore);
    Voice* v = voiceOf(source);
    if (v == nullptr || v->voice == 0) return;
    bind();
    // The change may matter at once: a source held by the listener pause can start here, and one
    // that was exempt can be paused.
    applyPause(*v);
}

void OpenAlAudio::setPosition(SourceId source, std::optional<Vec3> worldPosition) {
    Voice* v = voiceOf(source);
    if (v == nullptr) return;
    // OpenAL cannot place a sound at a point that is not finite.
    if (worldPosition && !finite(*worldPosition)) {
        warnOnce(warnedPosition_, "openal audio: position of " + state_.debugName(source) +
                                      " is not finite; it is heard without a place");
        // Clearing it before the state is told keeps the model and the voice in agreement: both
        // treat the source as one without a place.
        worldPosition.reset();
    }
    state_.setPosition(source, worldPosition);
    if (v->voice == 0) return;
    bind();
    applyPosition(*v);
}

// --- the listener ------------------------------------------------------------------------

void OpenAlAudio::setListenerPaused(bool paused) {
    // An unchanged value returns early, which saves a state query for each held voice.
    if (paused == state_.listenerPaused()) return;
    state_.setListenerPaused(paused);
    bind();
    for (const Voice& v : voices_)
        applyPause(v);
}

void OpenAlAudio::setListenerPose(Vec3 position, Quat rotation) {
    const Vec3 at = rotation * kForward;
    const Vec3 up = rotation * kUp;
    // The rotated vectors are checked rather than the quaternion, since a bad rotation shows up in
    // them. Returning before the state is touched keeps the model and OpenAL on the same last good
    // pose.
    if (!finite(position) || !finite(at) || !finite(up)) {
        warnOnce(warnedPose_,
                 "openal audio: the listener pose is not finite; keeping the last one");
        return;
    }
    state_.setListenerPose(position, rotation);
    bind();
    const Vec3 p = toAl(position);
    const Vec3 a = toAl(at);
    const Vec3 u = toAl(up);
    // OpenAL takes the orientation as six floats, the viewing direction first and then up.
    const ALfloat orientation[] = {a.x, a.y, a.z, u.x, u.y, u.z};
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

// --- time --------------------------------------------------------------------------------

void OpenAlAudio::update(double realSeconds) {
    // Once the loss has been reported, the device is not asked again.
    if (al_->canTellDisconnect && !warnedDisconnect_) {
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(al_->device, ALC_CONNECTED, 1, &connected);
        if (connected == ALC_FALSE)
            warnOnce(warnedDisconnect_,
                     "openal audio: the sound device was disconnected; the game goes on "
                     "without sound");
    }
    // The state counts the time (and logs a bad step); a clip it ended gives its voice back.
    state_.update(realSeconds);
    // Runs after the state has moved on, so clips that ended in this step are seen. The model
    // decides, not the mixer: a voice that finished slightly early stays held until the model's
    // clock gets there too.
    for (Voice& v : voices_)
        if (v.voice != 0 && !state_.isPlaying(v.source)) releaseVoice(v);
}

std::vector<float> OpenAlAudio::renderLoopback(int frames) {
    assert(loopback_ && frames >= 0);
    // Each frame is a left and a right sample, so 441 frames (10 ms at 44100 Hz) need 882 floats.
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
    if (frames == 0) return out;
    bind();
    alcRenderSamplesSOFT(al_->device, out.data(), frames);
    return out;
}

}  // namespace tp
