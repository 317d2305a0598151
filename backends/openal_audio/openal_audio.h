// The sound card through OpenAL Soft: the game's audio device in the window.
//
// The audio model of platform/audio.h (playing state, clip ends and loops counted in the
// seconds given to update(), not read back from the mixer) is kept by a NullAudio inside it, so
// it is the null device's own, and this device mirrors that state onto OpenAL voices so a
// player hears it:
//   - Every clip is synthesised by our own code (backends/openal_audio/sound_synth.h) from its
//     name and its length in the clip table, once, at its first play (or all at once with
//     prepareAllClips()), and uploaded as 16-bit mono so it can be placed in 3D.
//   - A source holds an OpenAL voice only while it plays: thousands of quiet sources cost
//     nothing, and when the mixer runs out of voices the extra sounds are dropped (logged
//     once) while their playing state still runs its course.
//   - A positional source (an animal) is placed in the world relative to the listener and
//     fades with distance: full volume within kReferenceDistance metres, half at twice that,
//     and so on, never below its level at kMaxDistance. A non-positional source (music,
//     interface sounds) is heard the same everywhere, centred.
//   - The listener pose follows the engine's frame (+x right, +y up, +z forward); OpenAL's
//     right-handed frame looks down -z, so z is mirrored on the way in.
//   - isHeard() follows the audio model alone: distance does not make a source "unheard".
// Clip names that the table lists but no recipe knows play silent for their listed length
// (logged once per name); names the table does not list play silent for kDefaultClipSeconds
// (logged once per name), as on the null device.
//
// Two ways to open it: open() on the default output device (the window), and openLoopback(),
// which mixes into memory with no sound card at all, for tests of the real mixing.
// Threads: every call from the main thread (OpenAL's own mixer thread is its business).
// Several devices may be alive at once; each makes its context current before touching OpenAL.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backends/null_audio/null_audio.h"
#include "engine/math.h"
#include "platform/audio.h"

namespace tp {

class OpenAlAudio final : public AudioDevice {
  public:
    // Clip name -> length in seconds, as apps/common/clip_table.h reads content/sounds.json.
    using ClipTable = std::map<std::string, double>;

    // How long a clip the table does not know plays (silently), in seconds.
    static constexpr double kDefaultClipSeconds = NullAudio::kDefaultClipSeconds;
    // Distance in metres within which a positional source is at full volume.
    static constexpr float kReferenceDistance = 3.0f;
    // Distance in metres beyond which a positional source grows no quieter.
    static constexpr float kMaxDistance = 80.0f;

    // The default output device with the game's clips registered and every clip synthesised
    // (a few hundred milliseconds in an optimised build), so no sound waits for its first
    // play. nullptr, with one warning saying why, when no device or context opens: the app
    // then uses the null device.
    static std::unique_ptr<OpenAlAudio> open(const ClipTable& clips);
    // A device that mixes into memory (no sound card): stereo float samples at outputRate,
    // rendered on demand by renderLoopback(). Clips are synthesised at their first play.
    // nullptr, with one warning, when the OpenAL library lacks the loopback extension.
    static std::unique_ptr<OpenAlAudio> openLoopback(const ClipTable& clips,
                                                     int outputRate = 44100);

    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    // Records a clip's length in seconds (> 0 and finite; anything else is logged once and
    // stored as kDefaultClipSeconds). Registering a name again with a new length replaces its
    // sound and length for the next play(); a clip already playing goes on as it started.
    void registerClip(std::string_view name, double seconds);
    // The registered length, or nullopt for a clip the table does not know.
    std::optional<double> clipSeconds(std::string_view name) const {
        return state_.clipSeconds(name);
    }
    // Synthesises and uploads every registered clip not made yet. Cost: proportional to the
    // clips' total length (see backends/openal_audio/sound_synth.h).
    void prepareAllClips();

    // True for a device made by openLoopback().
    bool isLoopback() const { return loopback_; }
    // Loopback only (asserted): mixes the next `frames` sample frames of what every source
    // sounds like now and returns them interleaved left, right, as floats in -1..1.
    // Rendering is the loopback device's clock: nothing is mixed between calls.
    std::vector<float> renderLoopback(int frames);
    // The output rate in samples per second.
    int outputRate() const { return outputRate_; }

    // --- state read back, as on the null device ------------------------------------------
    // The audio model's whole state (clips, positions, debug names, the listener pose).
    const NullAudio& state() const { return state_; }
    // Seconds into the current clip; 0 for a stopped or stale source.
    double playbackSeconds(SourceId source) const { return state_.playbackSeconds(source); }
    // Sources created and not destroyed yet.
    std::size_t sourceCount() const { return state_.sourceCount(); }
    // OpenAL voices held right now (one per source that plays an audible clip).
    std::size_t voiceCount() const;

    // --- AudioDevice ---------------------------------------------------------------------
    SourceId createSource(std::string_view debugName) override;
    void destroySource(SourceId source) override;
    void setClip(SourceId source, std::string_view clip) override { state_.setClip(source, clip); }
    void play(SourceId source) override;
    void stop(SourceId source) override;
    bool isPlaying(SourceId source) const override { return state_.isPlaying(source); }
    void setVolume(SourceId source, float volume) override;
    float volume(SourceId source) const override { return state_.volume(source); }
    void setLoop(SourceId source, bool loop) override;
    bool loops(SourceId source) const override { return state_.loops(source); }
    void setIgnoreListenerPause(SourceId source, bool ignore) override;
    bool ignoresListenerPause(SourceId source) const override {
        return state_.ignoresListenerPause(source);
    }
    void setPosition(SourceId source, std::optional<Vec3> worldPosition) override;
    void setListenerPaused(bool paused) override;
    bool listenerPaused() const override { return state_.listenerPaused(); }
    void setListenerPose(Vec3 position, Quat rotation) override;
    bool isHeard(SourceId source) const override { return state_.isHeard(source); }
    void update(double realSeconds) override;

  private:
    struct Clip {
        double seconds = kDefaultClipSeconds;  // the length the sound was made for
        unsigned buffer = 0;  // OpenAL buffer, 0 until made (or when the clip is silent)
        bool made = false;    // synthesis tried (a silent clip has made && buffer == 0)
    };
    // What the mixer holds for one source, at the source's slot index.
    struct Voice {
        SourceId source;      // the source this slot index was last given to
        unsigned voice = 0;   // OpenAL source while one is held, else 0
        unsigned buffer = 0;  // the buffer attached to the voice
    };

    // The OpenAL device and context, kept out of this header so the game never sees OpenAL.
    struct Context;

    OpenAlAudio(std::unique_ptr<Context> context, bool loopback, int outputRate);
    // Makes this device's context current, so several devices can live side by side.
    void bind() const;

    // The mixer's record for a live source, nullptr for a stale handle.
    Voice* voiceOf(SourceId source);
    // The clip's sound for a play() of it, made at its first play; nullptr for a clip the
    // table does not know (the state has logged that already).
    const Clip* clipForPlay(SourceId source);
    // Synthesises and uploads the clip if that has not been tried yet.
    void makeClip(const std::string& name, Clip& clip);

    // A voice from the pool, or 0 when the mixer has none left (logged once).
    unsigned acquireVoice();
    // Stops the voice, detaches its buffer and returns it to the pool.
    void releaseVoice(Voice& voice);
    // Gives the source's volume, loop and position to its voice.
    void applySettings(const Voice& voice);
    void applyPosition(const Voice& voice);
    // Starts or pauses the voice to match the listener pause.
    void applyPause(const Voice& voice);
    // Deletes replaced buffers that no voice plays any more.
    void collectRetiredBuffers();
    // Logs the first OpenAL error of each call site kind; returns true when there was one.
    bool checkAl(const char* what);
    void warnOnce(bool& flag, const std::string& text);

    std::unique_ptr<Context> al_;
    bool loopback_;
    int outputRate_;

    NullAudio state_{"openal audio"};
    std::vector<Voice> voices_;  // by SourceId::index
    std::map<std::string, Clip, std::less<>> clips_;
    std::set<std::string, std::less<>> warnedSilentClips_;
    std::vector<unsigned> idleVoices_;      // OpenAL sources ready for the next play()
    std::vector<unsigned> allVoices_;       // every OpenAL source made, for the destructor
    std::vector<unsigned> retiredBuffers_;  // replaced by a new length, maybe still playing
    bool warnedVoices_ = false;
    bool warnedAlError_ = false;
    bool warnedDisconnect_ = false;
    bool warnedPosition_ = false;
    bool warnedPose_ = false;
};

}  // namespace tp
