#include "engine/render/chase_camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "engine/physics/character_mover.h"
#include "engine/physics/physics_queries.h"
#include "engine/reflection.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {

namespace {

constexpr float kSnapDistance = 30.0f;

CameraSettings& currentSettings() {
    static CameraSettings settings;
    return settings;
}

// Heading of a direction in degrees about +y, 0 along +z.
float yawOf(const Vec3& direction) {
    return glm::degrees(std::atan2(direction.x, direction.z));
}

// The signed shortest turn from a to b in degrees, -180..180.
float shortestTurn(float a, float b) {
    float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
    return d;
}

float share(float rate, float dt) {
    return std::clamp(rate * dt, 0.0f, 1.0f);
}

// What a ray from origin towards `to` meets first: the metres to the nearest solid collider
// (not an animal, not the target), and whether an animal stands in the way before it.
struct Probe {
    std::optional<float> solid;
    bool animal = false;
};

Probe probe(const Vec3& origin, const Vec3& to, const SceneObject* target) {
    Probe out;
    const Vec3 way = to - origin;
    const float length = glm::length(way);
    if (!(length > 1e-4f)) return out;
    const Vec3 dir = way / length;
    float travelled = 0;
    // A few steps past animals (and the target's own capsule) to what lies behind them.
    for (int step = 0; step < 4 && travelled < length; ++step) {
        const std::optional<RayHit> hit =
            raycast(origin + dir * travelled, dir, length - travelled);
        if (!hit) break;
        const SceneObject* what = hitObject(*hit);
        if (what != nullptr && what->getComponent<CharacterMover>() != nullptr) {
            if (what != target) out.animal = true;
            travelled += hit->distance + 0.05f;
            continue;
        }
        out.solid = travelled + hit->distance;
        break;
    }
    return out;
}

// How far a sphere of kProbeRadius can go from origin along dir (unit), up to length: five
// rays, the centre one and four ending kProbeRadius around it, each reaching kProbeRadius past
// the end. Never below 0.
float clearBoom(const Vec3& origin, const Vec3& dir, float length, const SceneObject* target) {
    constexpr float r = ChaseCamera::kProbeRadius;
    Vec3 side = glm::cross(dir, kUp);
    side = glm::length(side) < 1e-4f ? Vec3{1, 0, 0} : glm::normalize(side);
    const Vec3 up = glm::normalize(glm::cross(side, dir));
    const Vec3 end = origin + dir * (length + r);
    float allowed = length;
    for (const Vec3& to : {end, end + side * r, end - side * r, end + up * r, end - up * r}) {
        const Probe p = probe(origin, to, target);
        if (!p.solid) continue;
        // How far along the centre line that hit lies.
        const float along = *p.solid * glm::dot(glm::normalize(to - origin), dir);
        allowed = std::min(allowed, along - r);
    }
    return std::max(allowed, 0.0f);
}

}  // namespace

void ChaseCamera::describe(TypeBuilder<ChaseCamera>& t) {
    t.field("distance", &ChaseCamera::distance_)
        .field("height", &ChaseCamera::height_)
        .field("lookHeight", &ChaseCamera::lookHeight_)
        .field("followRate", &ChaseCamera::followRate_)
        .field("turnRate", &ChaseCamera::turnRate_);
}

void ChaseCamera::registerType() {
    types().add<ChaseCamera>("ChaseCamera");
}

void ChaseCamera::setSettings(const CameraSettings& settings) {
    CameraSettings s = settings;
    s.sensitivity = std::clamp(s.sensitivity, 0.1f, 3.0f);
    currentSettings() = s;
}

const CameraSettings& ChaseCamera::settings() {
    return currentSettings();
}

void ChaseCamera::lateUpdate() {
    SceneObject* target = world().findWithTag("Player");
    if (target == nullptr) return;
    SceneObject& self = object();
    const CameraSettings& prefs = settings();
    const Vec3 feet = target->position();
    Vec3 heading = target->forward();
    heading.y = 0;
    const float targetYaw = glm::length(heading) > 1e-4f ? yawOf(heading) : yaw_;
    const float dt = world().time().deltaTime;

    // The player's orbit and zoom; a paused game holds the view.
    const InputState& input = world().input();
    if (dt > 0) {
        const Vec2 turn =
            (input.look + input.lookStick * (kStickDegreesPerSecond * dt)) * prefs.sensitivity;
        if (turn != Vec2{0, 0}) {
            idle_ = 0;
            orbitYaw_ = shortestTurn(0, orbitYaw_ + turn.x);
            pitch_ = std::clamp(pitch_ + (prefs.invertY ? -turn.y : turn.y), kMinPitch, kMaxPitch);
        } else {
            idle_ += dt;
        }
        if (input.zoom != 0)
            zoom_ = std::clamp(zoom_ * std::pow(1.0f - kZoomStep, input.zoom), kMinZoom, kMaxZoom);
        Vec3 moved = feet - lastTarget_;
        moved.y = 0;
        if (prefs.recentre && placed_ && idle_ >= kRecentreDelay &&
            glm::length(moved) > kRecentreSpeed * dt) {
            orbitYaw_ -= orbitYaw_ * share(kRecentreRate, dt);
            pitch_ -= pitch_ * share(kRecentreRate, dt);
        }
    }
    lastTarget_ = feet;

    const float rest = std::sqrt(distance_ * distance_ + height_ * height_);
    const float restElevation = glm::degrees(std::atan2(height_, distance_));
    const auto offset = [&](float yaw) {
        const float r = glm::radians(yaw + orbitYaw_);
        const float e = glm::radians(std::clamp(restElevation + pitch_, -80.0f, 80.0f));
        const float boom = rest * zoom_;
        return Vec3{-std::sin(r) * std::cos(e) * boom, std::sin(e) * boom,
                    -std::cos(r) * std::cos(e) * boom};
    };
    // The eased spot the view is built on: the camera's position less its offset, so without
    // orbit input this follows exactly as the whole camera used to.
    const Vec3 baseWanted = feet + offset(targetYaw);
    bool snapped = false;
    if (!placed_ || glm::distance(self.position(), baseWanted) > kSnapDistance) {
        placed_ = true;
        snapped = true;
        yaw_ = targetYaw;
        feet_ = feet;
    } else {
        // Moved by someone else (a cut scene had the camera): ease back from where it is.
        if (glm::distance(self.position(), lastSet_) > 1e-3f) {
            feet_ = self.position() - offset(yaw_);
            boom_ = -1;
            lift_ = 0;
        }
        yaw_ += shortestTurn(yaw_, targetYaw) * share(turnRate_, dt);
        feet_ += (feet - feet_) * share(followRate_, dt);
    }

    // Over an animal in the way, the camera rises.
    const Vec3 head = feet + Vec3{0, lookHeight_, 0};
    Vec3 wanted = feet_ + offset(yaw_);
    const Probe middle = probe(head, wanted + Vec3{0, lift_, 0}, target);
    lift_ += ((middle.animal ? kAnimalLift : 0.0f) - lift_) * share(followRate_, dt);
    if (snapped) lift_ = middle.animal ? kAnimalLift : 0.0f;
    wanted.y += lift_;

    // A sphere's sweep, in five rays: the centre one and four that end kProbeRadius around it.
    const Vec3 way = wanted - head;
    const float length = glm::length(way);
    float boom = length;
    if (length > 1e-4f) {
        Vec3 dir = way / length;
        float allowed = clearBoom(head, dir, length, target);
        if (allowed < std::min(kMinBoom, length)) {
            // Backed against a wall: look down from above the wolf instead of through it.
            Vec3 back = -dir;
            back.y = 0;
            const Vec3 over = glm::normalize(Vec3{0, 1, 0} + (glm::length(back) > 1e-4f
                                                                  ? -glm::normalize(back) * 0.3f
                                                                  : Vec3{0.0f}));
            const float above = clearBoom(head, over, length, target);
            if (above > allowed) {
                dir = over;
                allowed = above;
                boom_ = -1;  // a new line: nothing to ease out along
            }
        }
        // In at once, out again smoothly.
        const bool wasPulledIn = boom_ >= 0 && !snapped && boom_ < lastWanted_ - 1e-3f;
        boom =
            std::min(allowed, wasPulledIn ? std::min(length, boom_ + kEaseOutRate * dt) : length);
        lastWanted_ = length;
        wanted = head + dir * boom;
    }
    boom_ = boom;
    if (const std::optional<float> ground = terrainHeightAt(wanted.x, wanted.z))
        wanted.y = std::max(wanted.y, *ground + kGroundClearance);
    self.setPosition(wanted);
    lastSet_ = self.position();
    const Vec3 look = head - wanted;
    if (glm::length(look) > 1e-4f) self.setRotation(glm::quatLookAtLH(glm::normalize(look), kUp));
}

}  // namespace tp
