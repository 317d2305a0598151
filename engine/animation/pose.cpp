#include "engine/animation/pose.h"

#include <algorithm>
#include <cassert>

namespace tp {

void samplePose(const Clip& clip, float time, std::span<PartPose> out) {
    std::fill(out.begin(), out.end(), PartPose{});
    for (const Track& track : clip.tracks) {
        assert(track.target < out.size());
        PartPose& part = out[track.target];
        const Vec3 v = sampleTrack(track, time);
        switch (track.property) {
            case TrackProperty::Position:
                part.offset = v;
                break;
            case TrackProperty::Rotation:
                part.rotation = quatFromEuler(v);
                break;
            case TrackProperty::Scale:
                part.scale = v;
                break;
        }
    }
}

void blendPoses(std::span<const PartPose> from, std::span<const PartPose> to, float weight,
                std::span<PartPose> out) {
    assert(from.size() == to.size() && to.size() == out.size());
    const float w = std::clamp(weight, 0.0f, 1.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const PartPose a = from[i];
        const PartPose& b = to[i];
        // glm::slerp takes the shorter arc, so a blend never spins a part the long way round.
        out[i] = {a.offset + (b.offset - a.offset) * w, glm::slerp(a.rotation, b.rotation, w),
                  a.scale + (b.scale - a.scale) * w};
    }
}

}  // namespace tp
