// The null audio device: every source, clip length, playback position and the listener pause
// kept exactly as a real device would keep them, with nothing sent to a sound card. Headless
// runs use it as the game's device, and tests read its state back to check what a player would
// hear.
//
// Clip lengths come from a table filled with registerClip(). A clip the table does not know
// plays for kDefaultClipSeconds and logs one warning per clip name, so a missing sound shows up
// in the log without stopping the game.
//
// Positions are stored but do not change what is heard: the null device has no distance
// attenuation, so isHeard() follows the audio model in platform/audio.h alone.
//
// This is the one keeper of that state: the OpenAL device (backends/openal_audio) holds a
// NullAudio for it and only mirrors it onto the mixer, so both devices count time alike.
// Cost: every call is O(1) except update(), which is linear in the number of sources, and the
// clip table lookups, which are logarithmic in the number of clips. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "platform/audio.h"

namespace tp {

class NullAudio final : public AudioDevice {
  public:
    // How long a clip the table does not know plays, in seconds.
    static constexpr double kDefaultClipSeconds = 1.0;

    // logName begins every log line of the device ("null audio: unknown clip ..."), so a
    // device keeping its state in a NullAudio logs under its own name.
    explicit NullAudio(std::string logName = "null audio") : logName_(std::move(logName)) {}
    NullAudio(const NullAudio&) = delete;
    NullAudio& operator=(const NullAudio&) = delete;

    // Records a clip's length in seconds (> 0 and finite; anything else is logged once and
    // stored as kDefaultClipSeconds). Registering a name again replaces its length for the
    // next play(); a clip already playing keeps the length it started with.
    void registerClip(std::string_view name, double seconds);
    // The registered length, or nullopt for a clip the table does not know.
    std::optional<double> clipSeconds(std::string_view name) const;

    // --- what tests and the headless app read back ---------------------------------------
    // Seconds into the current clip; 0 for a stopped or stale source.
    double playbackSeconds(SourceId source) const;
    // The clip set on the source ("" for none or a stale handle).
    std::string clip(SourceId source) const;
    // The position given with setPosition(), nullopt for a non-positional or stale source.
    std::optional<Vec3> position(SourceId source) const;
    // The debug name given at creation ("" for a stale handle).
    std::string debugName(SourceId source) const;
    // True while the handle names a source of this device.
    bool isLive(SourceId source) const { return find(source) != nullptr; }
    // True while the source's playback position moves on update(): it plays and the listener
    // pause does not hold it. False for a stale handle.
    bool advances(SourceId source) const {
        const Slot* slot = find(source);
        return slot != nullptr && advances(*slot);
    }
    // Sources created and not destroyed yet.
    std::size_t sourceCount() const { return slots_.size() - free_.size(); }

    // --- AudioDevice ---------------------------------------------------------------------
    SourceId createSource(std::string_view debugName) override;
    void destroySource(SourceId source) override;
    void setClip(SourceId source, std::string_view clip) override;
    void play(SourceId source) override;
    void stop(SourceId source) override;
    bool isPlaying(SourceId source) const override;
    void setVolume(SourceId source, float volume) override;
    float volume(SourceId source) const override;
    void setLoop(SourceId source, bool loop) override;
    bool loops(SourceId source) const override;
    void setIgnoreListenerPause(SourceId source, bool ignore) override;
    bool ignoresListenerPause(SourceId source) const override;
    void setPosition(SourceId source, std::optional<Vec3> worldPosition) override;
    void setListenerPaused(bool paused) override { listenerPaused_ = paused; }
    bool listenerPaused() const override { return listenerPaused_; }
    void setListenerPose(Vec3 position, Quat rotation) override {
        listenerPosition_ = position;
        listenerRotation_ = rotation;
    }
    Vec3 listenerPosition() const { return listenerPosition_; }
    Quat listenerRotation() const { return listenerRotation_; }
    bool isHeard(SourceId source) const override;
    void update(double realSeconds) override;

  private:
    struct Slot {
        std::uint32_t generation = 1;
        bool live = false;
        std::string debugName;
        std::string clip;
        bool playing = false;
        float volume = 1.0f;
        bool loop = false;
        bool ignoresPause = false;
        std::optional<Vec3> position;
        double at = 0;      // seconds into the clip
        double length = 0;  // of the clip as it was when play() started it
    };

    Slot* find(SourceId source);
    const Slot* find(SourceId source) const;
    // The clip's length for a play() of it, warning once per unknown name.
    double lengthForPlay(const Slot& slot);
    // True when the source advances on update: playing and not held by the listener pause.
    bool advances(const Slot& slot) const {
        return slot.playing && (!listenerPaused_ || slot.ignoresPause);
    }

    std::string logName_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;  // indices of dead slots, reused last-in first-out
    std::map<std::string, double, std::less<>> clips_;
    std::set<std::string, std::less<>> warnedClips_;
    bool listenerPaused_ = false;
    Vec3 listenerPosition_{0.0f};
    Quat listenerRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool warnedVolume_ = false;
    bool warnedStep_ = false;
    bool warnedClipLength_ = false;
};

}  // namespace tp
