#include "engine/render/chase_camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/reflection.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {

namespace {

constexpr float kSnapDistance = 30.0f;

// Heading of a direction in degrees about +y, 0 along +z.
float yawOf(const Vec3& direction) {
    return glm::degrees(std::atan2(direction.x, direction.z));
}

// The signed shortest turn from a to b in degrees, -180..180.
float shortestTurn(float a, float b) {
    float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
    return d;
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

void ChaseCamera::lateUpdate() {
    SceneObject* target = world().findWithTag("Player");
    if (target == nullptr) return;
    SceneObject& self = object();
    const Vec3 feet = target->position();
    Vec3 heading = target->forward();
    heading.y = 0;
    const float targetYaw = glm::length(heading) > 1e-4f ? yawOf(heading) : yaw_;
    const float dt = world().time().deltaTime;
    const auto wanted = [&](float yaw) {
        const float r = glm::radians(yaw);
        return feet + Vec3{-std::sin(r) * distance_, height_, -std::cos(r) * distance_};
    };
    Vec3 position;
    if (!placed_ || glm::distance(self.position(), wanted(targetYaw)) > kSnapDistance) {
        placed_ = true;
        yaw_ = targetYaw;
        position = wanted(yaw_);
    } else {
        yaw_ += shortestTurn(yaw_, targetYaw) * std::clamp(turnRate_ * dt, 0.0f, 1.0f);
        const Vec3 goal = wanted(yaw_);
        position =
            self.position() + (goal - self.position()) * std::clamp(followRate_ * dt, 0.0f, 1.0f);
    }
    self.setPosition(position);
    const Vec3 look = feet + Vec3{0, lookHeight_, 0} - position;
    if (glm::length(look) > 1e-4f) self.setRotation(glm::quatLookAtLH(glm::normalize(look), kUp));
}

}  // namespace tp
