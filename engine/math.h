// Value types shared by the engine, the platform interfaces and the game.
// Positions are in world units (1 unit = 1 metre); angles at the API are in degrees.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tp {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA colour, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// Rotation from Euler angles in degrees, applied roll (z), then pitch (x), then yaw (y):
// the order a game camera and a ground-bound animal expect.
Quat quatFromEuler(const Vec3& degrees);
// The inverse of quatFromEuler, each angle in [0, 360).
Vec3 eulerFromQuat(const Quat& q);

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

}  // namespace tp
