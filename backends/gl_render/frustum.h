// Frustum: the six planes of a view volume taken from its view-projection matrix (the camera's
// or the sun's), for culling bounding spheres and boxes. Conservative: a volume that only
// touches the view near a corner may still be reported as inside.
#pragma once

#include <array>

#include "engine/math.h"

namespace tp {

class Frustum {
  public:
    // viewProjection maps world points to OpenGL clip space (-w..w on every axis).
    static Frustum fromMatrix(const Mat4& viewProjection);

    // True when some of the sphere may lie inside. Cost: six dot products.
    bool intersectsSphere(const Vec3& centre, float radius) const;
    // True when some of the axis-aligned box may lie inside.
    bool intersectsBox(const Vec3& boxMin, const Vec3& boxMax) const;

  private:
    // Each plane's xyz is its inward unit normal, w its offset: inside when dot(n, p) + w >= 0.
    std::array<Vec4, 6> planes_{};
};

}  // namespace tp
