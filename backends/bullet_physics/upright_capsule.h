// Closed-form tests between upright capsules, the shape of every character mover. Two upright
// capsules meet where the centre of one reaches a third upright capsule around the other's
// centre (radii and inner half lengths added), so a sweep is a segment against that capsule:
// exact, and tens of nanoseconds where Bullet's convex sweep of one capsule against another
// costs one or two microseconds.
#pragma once

#include <optional>

#include "engine/math.h"

namespace tp {

struct UprightCapsule {
    Vec3 centre{0.0f};
    float radius = 0.4f;  // metres, > 0
    float half = 0.6f;    // half length of the vertical inner segment: height / 2 - radius, >= 0
};

struct CapsuleHit {
    float fraction = 0;  // 0..1 along the motion
    Vec3 normal{0.0f};   // unit, from the obstacle towards the mover at the contact
    Vec3 point{0.0f};    // where they touch, on the obstacle's surface
};

// The first contact of `mover` moving by `motion` with `obstacle`. A mover that starts touching
// or overlapping the obstacle hits it at fraction 0 only when the motion goes into it; moving
// away from or along it meets nothing (as the mover's Bullet sweeps treat surfaces).
std::optional<CapsuleHit> sweepCapsule(const UprightCapsule& mover, const Vec3& motion,
                                       const UprightCapsule& obstacle);

struct CapsuleGap {
    float distance = 0;  // between the surfaces, metres; negative when they overlap
    Vec3 normal{0.0f};   // unit, from b towards a: the way a leaves b fastest
};

// How far apart two upright capsules are.
CapsuleGap capsuleGap(const UprightCapsule& a, const UprightCapsule& b);

// The first point where a ray from origin along the unit direction, at most maxDistance long,
// meets the capsule's surface from outside: the fraction of maxDistance, the unit surface
// normal and the point. A ray that starts inside finds nothing.
std::optional<CapsuleHit> rayCapsule(const Vec3& origin, const Vec3& direction, float maxDistance,
                                     const UprightCapsule& capsule);

}  // namespace tp
