#include "engine/animation/pose.h"

#include <algorithm>
#include <cassert>

namespace tp {

namespace {

// quatFromEuler (engine/math.h) composes three turns, about y, x and z. Most tracks turn a part
// about one axis only (a leg swinging, a tail wagging): that is the one turn alone, as the two
// turns by zero are exact identities that change nothing but the sign of a zero. Skipping them
// saves two of the three sines and cosines, the largest share of sampling a walk.
Quat rotationOf(const Vec3& degrees) {
    if (degrees.y == 0 && degrees.z == 0) return glm::angleAxis(glm::radians(degrees.x), kRight);
    if (degrees.x == 0 && degrees.z == 0) return glm::angleAxis(glm::radians(degrees.y), kUp);
    if (degrees.x == 0 && degrees.y == 0) return glm::angleAxis(glm::radians(degrees.z), kForward);
    return quatFromEuler(degrees);
}

}  // namespace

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
                part.rotation = rotationOf(v);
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
