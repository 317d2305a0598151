#include "backends/gl_render/frustum.h"

namespace tp {

Frustum Frustum::fromMatrix(const Mat4& m) {
    // A clip-space point is inside when -w <= x, y, z <= w; each inequality is a plane in world
    // space made of the matrix's fourth row plus or minus one of the others.
    const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    Frustum f;
    f.planes_ = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (Vec4& plane : f.planes_) {
        const float length = glm::length(Vec3(plane));
        if (length > 0) plane /= length;
    }
    return f;
}

bool Frustum::intersectsSphere(const Vec3& centre, float radius) const {
    for (const Vec4& plane : planes_)
        if (glm::dot(Vec3(plane), centre) + plane.w < -radius) return false;
    return true;
}

bool Frustum::intersectsBox(const Vec3& boxMin, const Vec3& boxMax) const {
    for (const Vec4& plane : planes_) {
        // The box corner farthest along the plane's normal decides.
        const Vec3 far(plane.x >= 0 ? boxMax.x : boxMin.x, plane.y >= 0 ? boxMax.y : boxMin.y,
                       plane.z >= 0 ? boxMax.z : boxMin.z);
        if (glm::dot(Vec3(plane), far) + plane.w < 0) return false;
    }
    return true;
}

}  // namespace tp
