#include "engine/math.h"

#include <cmath>

namespace tp {

Quat quatFromEuler(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, kRight);
    const Quat qy = glm::angleAxis(r.y, kUp);
    const Quat qz = glm::angleAxis(r.z, kForward);
    return qy * qx * qz;
}

namespace {
float wrapDegrees(float d) {
    float w = std::fmod(d, 360.0f);
    if (w < 0) w += 360.0f;
    // fmod of a tiny negative number can round up to exactly 360.
    if (w >= 360.0f) w = 0.0f;
    return w;
}
}  // namespace

Vec3 eulerFromQuat(const Quat& qIn) {
    // Decompose R = Ry * Rx * Rz. The matrix element m[2][1] (column 2, row 1) is -sin(pitch).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    const float sinPitch = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float pitch = std::asin(sinPitch);
    float yaw = 0, roll = 0;
    if (std::abs(sinPitch) < 0.99999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll share one axis; put it all in yaw.
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0;
    }
    return {wrapDegrees(glm::degrees(pitch)), wrapDegrees(glm::degrees(yaw)),
            wrapDegrees(glm::degrees(roll))};
}

}  // namespace tp
