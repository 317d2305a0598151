#include "game/front_end/smooth_follow.h"

#include <algorithm>
#include <cmath>

#include "engine/math.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace {

// Blends two angles in degrees the short way round: the difference is brought into 0..360
// and, above 180, taken the other way.
float lerpAngle(float from, float to, float factor) {
    float delta = std::fmod(to - from, 360.0f);
    if (delta < 0) delta += 360.0f;
    if (delta > 180.0f) delta -= 360.0f;
    return from + delta * std::clamp(factor, 0.0f, 1.0f);
}

// The rotation whose forward (+z) points along direction, with world up as up. Returns false,
// leaving out as it is, when the direction has no length. Straight up or down the world up
// cannot define a side, so the given right axis stands in and the heading is kept.
bool lookRotation(const tp::Vec3& direction, const tp::Vec3& currentRight, tp::Quat& out) {
    const float length = glm::length(direction);
    if (!(length > 1e-6f)) return false;
    const tp::Vec3 forward = direction / length;
    tp::Vec3 right = glm::cross(tp::kUp, forward);
    if (glm::length(right) < 1e-6f) right = currentRight;
    right = glm::normalize(right - forward * glm::dot(right, forward));
    const tp::Vec3 up = glm::cross(forward, right);
    out = glm::normalize(glm::quat_cast(glm::mat3(right, up, forward)));
    return true;
}

}  // namespace

void SmoothFollow::describe(tp::TypeBuilder<SmoothFollow>& b) {
    b.field("target", &SmoothFollow::target)
        .field("distance", &SmoothFollow::distance)
        .field("height", &SmoothFollow::height)
        .field("heightDamping", &SmoothFollow::heightDamping)
        .field("rotationDamping", &SmoothFollow::rotationDamping)
        .field("t", &SmoothFollow::t);
}

void SmoothFollow::lateUpdate() {
    tp::SceneObject* followed = target.get();
    if (followed == nullptr || followed->destroyRequested()) return;
    tp::SceneObject& self = object();
    if (t) {
        self.setParent(nullptr, true);
        t = false;
    }
    const tp::Vec3 targetPosition = followed->position();
    const float wantedHeading = followed->eulerAngles().y;
    const float wantedHeight = targetPosition.y + height;
    const float currentHeading = self.eulerAngles().y;
    const float currentHeight = self.position().y;

    const float dt = world().time().deltaTime;
    const float heading = lerpAngle(currentHeading, wantedHeading, rotationDamping * dt);
    const float eased =
        glm::mix(currentHeight, wantedHeight, std::clamp(heightDamping * dt, 0.0f, 1.0f));

    const tp::Quat turn = glm::angleAxis(glm::radians(heading), tp::kUp);
    tp::Vec3 position = targetPosition - (turn * tp::kForward) * distance;
    position.y = eased;
    self.setPosition(position);

    tp::Quat look;
    if (lookRotation(targetPosition - position, turn * tp::kRight, look)) self.setRotation(look);
}
