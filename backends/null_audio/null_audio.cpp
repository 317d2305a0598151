#include "backends/null_audio/null_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/log.h"

namespace tp {

namespace {

// Fixed frame steps rarely add up to a clip's length exactly (sixty steps of 1/60 s may sum to
// a hair under one second). Counting a clip as ended within a microsecond of its length makes
// it end on the frame a player would expect instead of one frame late.
constexpr double kEndTolerance = 1e-6;

// A number as a short text for log lines ("1", "0.25", "-3", "nan").
std::string formatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

void NullAudio::registerClip(std::string_view name, double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) {
        if (!warnedClipLength_) {
            warnedClipLength_ = true;
            logWarning(logName_ + ": clip '" + std::string(name) + "' has length " +
                       formatNumber(seconds) + " s, which is not a positive number; using " +
                       formatNumber(kDefaultClipSeconds) + " s");
        }
        seconds = kDefaultClipSeconds;
    }
    auto it = clips_.find(name);
    if (it != clips_.end())
        it->second = seconds;
    else
        clips_.emplace(std::string(name), seconds);
}

std::optional<double> NullAudio::clipSeconds(std::string_view name) const {
    auto it = clips_.find(name);
    if (it == clips_.end()) return std::nullopt;
    return it->second;
}

NullAudio::Slot* NullAudio::find(SourceId source) {
    if (source.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[source.index];
    return slot.live && slot.generation == source.generation ? &slot : nullptr;
}

const NullAudio::Slot* NullAudio::find(SourceId source) const {
    return const_cast<NullAudio*>(this)->find(source);
}

SourceId NullAudio::createSource(std::string_view debugName) {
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

void NullAudio::destroySource(SourceId source) {
    Slot* slot = find(source);
    if (slot == nullptr) return;
    slot->live = false;
    slot->playing = false;
    // Generation 0 marks a null handle, so the counter skips it when it wraps.
    slot->generation = slot->generation == UINT32_MAX ? 1 : slot->generation + 1;
    free_.push_back(source.index);
}

void NullAudio::setClip(SourceId source, std::string_view clip) {
    if (Slot* slot = find(source)) slot->clip = std::string(clip);
}

double NullAudio::lengthForPlay(const Slot& slot) {
    if (auto known = clipSeconds(slot.clip)) return *known;
    if (!warnedClips_.contains(slot.clip)) {
        warnedClips_.insert(slot.clip);
        const std::string what =
            slot.clip.empty() ? std::string("no clip") : "unknown clip '" + slot.clip + "'";
        logWarning(logName_ + ": " + what + " played by " + slot.debugName + "; treating it as " +
                   formatNumber(kDefaultClipSeconds) + " s long");
    }
    return kDefaultClipSeconds;
}

void NullAudio::play(SourceId source) {
    Slot* slot = find(source);
    if (slot == nullptr) return;
    slot->playing = true;
    slot->at = 0;
    slot->length = lengthForPlay(*slot);
}

void NullAudio::stop(SourceId source) {
    Slot* slot = find(source);
    if (slot == nullptr) return;
    slot->playing = false;
    slot->at = 0;
}

bool NullAudio::isPlaying(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr && slot->playing;
}

void NullAudio::setVolume(SourceId source, float volume) {
    Slot* slot = find(source);
    if (slot == nullptr) return;
    // NaN fails every comparison, so it is caught first and treated as silence.
    const float safe = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (safe != volume && !warnedVolume_) {
        warnedVolume_ = true;
        logWarning(logName_ + ": volume " + formatNumber(volume) + " for " + slot->debugName +
                   " is outside 0..1; using " + formatNumber(safe));
    }
    slot->volume = safe;
}

float NullAudio::volume(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr ? slot->volume : 0.0f;
}

void NullAudio::setLoop(SourceId source, bool loop) {
    if (Slot* slot = find(source)) slot->loop = loop;
}

bool NullAudio::loops(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr && slot->loop;
}

void NullAudio::setIgnoreListenerPause(SourceId source, bool ignore) {
    if (Slot* slot = find(source)) slot->ignoresPause = ignore;
}

bool NullAudio::ignoresListenerPause(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr && slot->ignoresPause;
}

void NullAudio::setPosition(SourceId source, std::optional<Vec3> worldPosition) {
    if (Slot* slot = find(source)) slot->position = worldPosition;
}

bool NullAudio::isHeard(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr && advances(*slot) && slot->volume > 0.0f;
}

double NullAudio::playbackSeconds(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr ? slot->at : 0.0;
}

std::string NullAudio::clip(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr ? slot->clip : std::string();
}

std::optional<Vec3> NullAudio::position(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr ? slot->position : std::nullopt;
}

std::string NullAudio::debugName(SourceId source) const {
    const Slot* slot = find(source);
    return slot != nullptr ? slot->debugName : std::string();
}

void NullAudio::update(double realSeconds) {
    if (!std::isfinite(realSeconds) || realSeconds < 0) {
        if (!warnedStep_) {
            warnedStep_ = true;
            logWarning(logName_ + ": time step " + formatNumber(realSeconds) +
                       " s is not a non-negative number; audio does not advance this frame");
        }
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
        }
    }
}

}  // namespace tp
