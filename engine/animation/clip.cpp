#include "engine/animation/clip.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tp {

int ClipSet::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

const Clip* ClipSet::find(std::string_view name) const {
    const int i = indexOf(name);
    return i < 0 ? nullptr : &clips[static_cast<std::size_t>(i)];
}

Vec3 sampleTrack(const Track& track, float time) {
    assert(!track.keys.empty());
    const std::vector<Keyframe>& keys = track.keys;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The first key after time; the one before it exists because time is past the first key.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    auto prev = next - 1;
    const float span = next->time - prev->time;
    const float w = span > 0 ? (time - prev->time) / span : 1.0f;
    return prev->value + (next->value - prev->value) * w;
}

float clipTime(const Clip& clip, double seconds) {
    if (!(seconds > 0) || !(clip.length > 0)) return 0;
    if (!clip.loop) return static_cast<float>(std::min(seconds, static_cast<double>(clip.length)));
    const double wrapped = std::fmod(seconds, static_cast<double>(clip.length));
    // Rounding can leave a value a hair below length that reads as length in float.
    const float t = static_cast<float>(wrapped);
    return t < clip.length ? t : 0.0f;
}

}  // namespace tp
