// Clip data: keyframed transform tracks on the parts of a model, and the events a clip calls.
//
// A clip set belongs to one kind of model (a deer, a wolf). Its tracks name their part by a
// path relative to the animated object ("Head", "Body/Head", "." for the object itself); the
// set lists every part any of its clips moves (targets) so a player binds each part once.
//
// Values are relative to the part's rest pose (the local transform it had when the player
// bound it): a position track is an offset in metres added to the rest position, a rotation
// track is Euler degrees (see quatFromEuler in engine/math.h) applied after the rest rotation,
// a scale track multiplies the rest scale. A channel a clip does not animate sits at rest
// (offset 0, rotation 0, scale 1) while that clip plays.
//
// Keys hold their value before the first key and after the last; between keys values are
// interpolated linearly (Euler angles component by component, so a key may turn past 180
// degrees). A looping clip wraps its time at its length; a clamped clip holds its pose at the
// end. Immutable once read; shared between every player of the same file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace tp {

enum class TrackProperty : std::uint8_t { Position, Rotation, Scale };

// Which channels of a part any clip of the set animates; the others are never written.
enum ChannelMask : std::uint8_t {
    kChannelPosition = 1,
    kChannelRotation = 2,
    kChannelScale = 4,
};

struct Keyframe {
    float time = 0;  // seconds from the clip's start, >= 0
    Vec3 value{0, 0, 0};
};

struct Track {
    std::uint32_t target = 0;  // index into ClipSet::targets
    TrackProperty property = TrackProperty::Position;
    std::vector<Keyframe> keys;  // at least one, in strictly increasing time
};

struct AnimationEvent {
    float time = 0;  // seconds from the clip's start, within its length
    std::string method;
    int arg = 0;  // 0 when the event names none
};

struct Clip {
    std::string name;
    float length = 0;  // seconds, > 0
    bool loop = false;
    std::vector<Track> tracks;           // at most one per target and property
    std::vector<AnimationEvent> events;  // sorted by time (ties in file order)
    std::uint32_t firstEvent = 0;        // index of events[0] among all events of the set
};

struct TrackTarget {
    std::string path;
    std::uint8_t channels = 0;  // ChannelMask bits
};

struct ClipSet {
    std::string file;
    std::vector<TrackTarget> targets;  // in order of first use
    std::vector<Clip> clips;           // in file order, names unique
    std::uint32_t eventCount = 0;      // events of every clip together

    // Index of the clip with that name, or -1. Linear in the number of clips.
    int indexOf(std::string_view name) const;
    const Clip* find(std::string_view name) const;
};

// The track's value at time seconds (clip time, already wrapped or clamped). O(log keys).
Vec3 sampleTrack(const Track& track, float time);

// Where in the clip seconds of playback land: wrapped into [0, length) for a looping clip,
// clamped to [0, length] otherwise. Negative playback counts as 0.
float clipTime(const Clip& clip, double seconds);

}  // namespace tp
