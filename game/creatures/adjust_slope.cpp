#include "game/creatures/adjust_slope.h"

#include <cmath>
#include <cstdint>

#include "engine/physics/physics_queries.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"

namespace {

// Below this, 1 - cos(angle between up and normal) means less than a tenth of a degree.
constexpr float kFlatTolerance = 1e-6f;

// The shortest rotation that turns unit vector `from` onto unit vector `to`.
tp::Quat fromToRotation(const tp::Vec3& from, const tp::Vec3& to) {
    const float d = glm::dot(from, to);
    if (d < -1.0f + kFlatTolerance) {
        // Opposite vectors: half a turn about any axis at right angles to `from`.
        tp::Vec3 axis = glm::cross(tp::kRight, from);
        if (glm::dot(axis, axis) < kFlatTolerance) axis = glm::cross(tp::kForward, from);
        axis = glm::normalize(axis);
        return {0.0f, axis.x, axis.y, axis.z};
    }
    const tp::Vec3 c = glm::cross(from, to);
    return glm::normalize(tp::Quat(1.0f + d, c.x, c.y, c.z));
}

}  // namespace

int layerNumber(std::string_view name) {
    return name == "Default" ? 0 : -1;
}

void adjustSlope::describe(tp::TypeBuilder<adjustSlope>& t) {
    t.field("originOffset", &adjustSlope::originOffset)
        .field("maxRayDist", &adjustSlope::maxRayDist);
}

tp::Quat adjustSlope::alignedRotation(const tp::Quat& rotation, const tp::Vec3& normal) {
    const tp::Vec3 up = rotation * tp::kUp;
    // Flat ground: the from-to rotation is the identity and q is the rotation itself. Skipping
    // the arithmetic keeps it bit for bit as other components set it.
    if (glm::dot(up, normal) >= 1.0f - kFlatTolerance) return rotation;
    const tp::Quat q = fromToRotation(up, normal) * rotation;
    const tp::Quat mixed(q.w, q.x, rotation.y, q.z);
    const float length = glm::length(mixed);
    if (!(length > kFlatTolerance) || !std::isfinite(length)) return rotation;
    return mixed / length;
}

void adjustSlope::update() {
    const std::uint32_t mask = 1u << static_cast<unsigned>(layerNumber("Default"));
    const tp::Vec3 origin = object().position() + originOffset;
    const auto hit = tp::raycast(origin, -tp::kUp, maxRayDist, mask);
    if (!hit) return;
    object().setRotation(alignedRotation(object().rotation(), hit->normal));
}
