#include "backends/bullet_physics/upright_capsule.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// What a point moving from `o` by `d` meets first on the capsule of radius r around the
// vertical segment from (0, -h, 0) to (0, h, 0): the fraction along d and the segment point
// nearest the contact. Nothing when it misses within the move or starts inside.
struct SegmentHit {
    float t;
    Vec3 axisPoint;
};

std::optional<SegmentHit> firstContact(const Vec3& o, const Vec3& d, float r, float h) {
    const float rr = r * r;
    std::optional<SegmentHit> best;
    auto consider = [&](float t, const Vec3& axisPoint) {
        if (t >= 0.0f && t <= 1.0f && (!best || t < best->t)) best = SegmentHit{t, axisPoint};
    };
    // The side: an infinite vertical cylinder, hit where the height lies along the segment.
    const float a = d.x * d.x + d.z * d.z;
    if (a > 1e-12f) {
        const float b = o.x * d.x + o.z * d.z;
        const float c = o.x * o.x + o.z * o.z - rr;
        const float disc = b * b - a * c;
        if (disc >= 0) {
            const float t = (-b - std::sqrt(disc)) / a;
            const float y = o.y + t * d.y;
            if (y >= -h && y <= h) consider(t, Vec3(0, y, 0));
        }
    }
    // The round ends: spheres on the segment's ends, hit beyond the end they cap.
    const float dd = glm::dot(d, d);
    if (dd > 1e-12f) {
        for (const float end : {h, -h}) {
            const Vec3 m = o - Vec3(0, end, 0);
            const float b = glm::dot(m, d);
            const float c = glm::dot(m, m) - rr;
            const float disc = b * b - dd * c;
            if (disc < 0) continue;
            const float t = (-b - std::sqrt(disc)) / dd;
            const float y = o.y + t * d.y;
            if ((end > 0 && y >= end) || (end < 0 && y <= end)) consider(t, Vec3(0, end, 0));
        }
    }
    return best;
}

Vec3 nearestOnAxis(const Vec3& p, float h) {
    return Vec3(0, std::clamp(p.y, -h, h), 0);
}

// Where a mover centred at `at` (relative to the obstacle's centre) touches the obstacle along
// `normal`: off the nearest point of the obstacle's own segment, which lies level with the
// mover's centre where their spans overlap and at the obstacle's end otherwise.
Vec3 contactPoint(const UprightCapsule& obstacle, const Vec3& at, const Vec3& normal) {
    return obstacle.centre + nearestOnAxis(at, obstacle.half) + normal * obstacle.radius;
}

}  // namespace

std::optional<CapsuleHit> sweepCapsule(const UprightCapsule& mover, const Vec3& motion,
                                       const UprightCapsule& obstacle) {
    const float r = mover.radius + obstacle.radius;
    const float h = mover.half + obstacle.half;
    const Vec3 o = mover.centre - obstacle.centre;
    const float length = glm::length(motion);
    if (length < 1e-9f) return std::nullopt;
    // Starting in contact: only a move into the obstacle is stopped, at once.
    const Vec3 axisAtStart = nearestOnAxis(o, h);
    const Vec3 away = o - axisAtStart;
    const float distance = glm::length(away);
    if (distance <= r) {
        const Vec3 normal = distance > 1e-7f ? away / distance : -motion / length;
        if (glm::dot(normal, motion) >= -1e-4f * length) return std::nullopt;
        return CapsuleHit{0.0f, normal, contactPoint(obstacle, o, normal)};
    }
    const auto hit = firstContact(o, motion, r, h);
    if (!hit) return std::nullopt;
    const Vec3 at = o + motion * hit->t;
    const Vec3 normal = (at - hit->axisPoint) / r;
    return CapsuleHit{hit->t, normal, contactPoint(obstacle, at, normal)};
}

CapsuleGap capsuleGap(const UprightCapsule& a, const UprightCapsule& b) {
    const Vec3 o = a.centre - b.centre;
    // Vertical segments: the nearest points share a height where their spans overlap.
    const float reach = a.half + b.half;
    const float dy = std::abs(o.y) > reach ? o.y - std::copysign(reach, o.y) : 0.0f;
    const Vec3 between(o.x, dy, o.z);
    const float length = glm::length(between);
    const Vec3 normal = length > 1e-7f ? between / length : Vec3(1, 0, 0);
    return CapsuleGap{length - a.radius - b.radius, normal};
}

std::optional<CapsuleHit> rayCapsule(const Vec3& origin, const Vec3& direction, float maxDistance,
                                     const UprightCapsule& capsule) {
    const Vec3 o = origin - capsule.centre;
    if (glm::length(o - nearestOnAxis(o, capsule.half)) <= capsule.radius) return std::nullopt;
    const Vec3 d = direction * maxDistance;
    const auto hit = firstContact(o, d, capsule.radius, capsule.half);
    if (!hit) return std::nullopt;
    const Vec3 at = o + d * hit->t;
    const Vec3 normal = (at - hit->axisPoint) / capsule.radius;
    return CapsuleHit{hit->t, normal, capsule.centre + at};
}

}  // namespace tp
