// Poses: where each part of a model is relative to its rest pose, one entry per target of a
// clip set (ClipSet::targets). The player samples clips into preallocated pose buffers and
// blends them, so a frame allocates nothing.
#pragma once

#include <span>

#include "engine/animation/clip.h"
#include "engine/math.h"

namespace tp {

struct PartPose {
    Vec3 offset{0, 0, 0};       // metres added to the rest position
    Quat rotation{1, 0, 0, 0};  // applied after the rest rotation
    Vec3 scale{1, 1, 1};        // multiplies the rest scale
};

// Fills out (one entry per target of the clip's set, out.size() == targets) with the clip's
// pose at clip time seconds (see clipTime); parts the clip does not move are at rest.
// O(targets + tracks * log keys).
void samplePose(const Clip& clip, float time, std::span<PartPose> out);

// out = from blended toward to by weight (0 = from, 1 = to): offsets and scales linearly,
// rotations along the shorter arc. The spans are of equal size; out may alias either input.
void blendPoses(std::span<const PartPose> from, std::span<const PartPose> to, float weight,
                std::span<PartPose> out);

}  // namespace tp
