#include "backends/gl_render/shape_meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

namespace tp {
namespace {

// Where the shader puts a vertex: the capsule is pulled to 3 m tall (1 m across) the way the
// vertex shader does it, so its band between the halves has an area and a winding to check.
Vec3 placed(MeshShape shape, const ShapeVertex& v) {
    const Vec3 p(v.position);
    if (shape != MeshShape::Capsule) return p;
    const Vec3 size(1, 3, 1);
    const float radius = 0.5f;
    const float halfLength = 0.5f * size.y - radius;
    return Vec3(p.x, p.y * 2 * radius + v.position.w * halfLength, p.z) / size;
}

struct ShapeCase {
    MeshShape shape;
    Vec3 lo;  // the box every vertex lies in
    Vec3 hi;
    // Enclosed volume in unit space: exact for the box, a little under the smooth solid for the
    // faceted round ones; the trees count where their parts overlap twice. Water is open: 0.
    float minVolume;
    float maxVolume;
};

class ShapeMeshes : public ::testing::TestWithParam<std::tuple<ShapeCase, ShapeDetail>> {};

TEST_P(ShapeMeshes, AreClosedOutwardFacingAndInsideTheirBounds) {
    const auto& [c, detail] = GetParam();
    const bool full = detail == ShapeDetail::Full;
    const ShapeMesh mesh = buildShapeMesh(c.shape, detail);
    const std::string name = std::string(meshShapeName(c.shape)) + (full ? " full" : " low");
    ASSERT_FALSE(mesh.indices.empty()) << name;
    ASSERT_EQ(mesh.indices.size() % 3, 0u) << name;
    for (std::uint32_t i : mesh.indices)
        ASSERT_LT(i, mesh.vertices.size()) << name;

    constexpr float kSlack = 1e-4f;
    for (const ShapeVertex& v : mesh.vertices) {
        const Vec3 p(v.position);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(p[axis], c.lo[axis] - kSlack) << name << " axis " << axis;
            EXPECT_LE(p[axis], c.hi[axis] + kSlack) << name << " axis " << axis;
        }
        // Culling trusts the bounding sphere: nothing of the shape may stick out of it.
        EXPECT_LE(glm::length(placed(c.shape, v) - mesh.boundsCentre), mesh.boundsRadius + kSlack)
            << name;
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << name;
    }

    // Signed volume by the divergence theorem: positive only when the faces wind outward.
    double volume = 0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const ShapeVertex& va = mesh.vertices[mesh.indices[t]];
        const ShapeVertex& vb = mesh.vertices[mesh.indices[t + 1]];
        const ShapeVertex& vc = mesh.vertices[mesh.indices[t + 2]];
        const Vec3 a = placed(c.shape, va), b = placed(c.shape, vb), d = placed(c.shape, vc);
        const Vec3 face = glm::cross(b - a, d - a);
        volume += glm::dot(a, glm::cross(b, d)) / 6.0;
        // Lighting and culling agree on which side is out.
        if (glm::length(face) > 1e-7f) {
            EXPECT_GE(glm::dot(face, va.normal + vb.normal + vc.normal), 0.0f)
                << name << " triangle " << t / 3;
        }
        if (c.shape == MeshShape::Water) {
            EXPECT_GT(face.y, 0.0f) << "water faces up";
        }
    }
    // The low details have fewer facets, so they enclose a little less.
    EXPECT_GE(volume, full ? c.minVolume : c.minVolume * 0.6f) << name;
    EXPECT_LE(volume, c.maxVolume) << name;
}

const Vec3 kLo(-0.5f);
const Vec3 kHi(0.5f);
const Vec3 kStandingLo(-0.5f, 0, -0.5f);
const Vec3 kStandingHi(0.5f, 1, 0.5f);

INSTANTIATE_TEST_SUITE_P(
    Table, ShapeMeshes,
    ::testing::Combine(
        ::testing::Values(
            ShapeCase{MeshShape::Box, kLo, kHi, 0.9999f, 1.0001f},
            ShapeCase{MeshShape::Sphere, kLo, kHi, 0.48f, 0.5236f},
            // pulled to 3 m: pi r^2 (3 - 2r) + 4/3 pi r^3 = 2.09, a third in unit space
            ShapeCase{MeshShape::Capsule, kLo, kHi, 0.64f, 0.699f},
            ShapeCase{MeshShape::Cylinder, kLo, kHi, 0.76f, 0.7854f},
            ShapeCase{MeshShape::Cone, kLo, kHi, 0.25f, 0.2618f},
            ShapeCase{MeshShape::Pine, kStandingLo, kStandingHi, 0.12f, 0.25f},
            ShapeCase{MeshShape::Broadleaf, kStandingLo, kStandingHi, 0.07f, 0.17f},
            ShapeCase{MeshShape::Rock, kLo, kHi, 0.1f, 0.5f},
            ShapeCase{MeshShape::Water, Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 0, 0.5f), 0, 0}),
        ::testing::Values(ShapeDetail::Full, ShapeDetail::Low)),
    [](const ::testing::TestParamInfo<std::tuple<ShapeCase, ShapeDetail>>& info) {
        return std::string(meshShapeName(std::get<0>(info.param).shape)) +
               (std::get<1>(info.param) == ShapeDetail::Full ? "_full" : "_low");
    });

TEST(ShapeMeshes, EveryShapeHasAMeshAndTheSameOneEachTime) {
    for (MeshShape shape : kAllMeshShapes) {
        const ShapeMesh a = buildShapeMesh(shape);
        const ShapeMesh b = buildShapeMesh(shape, ShapeDetail::Full);
        ASSERT_EQ(a.indices, b.indices) << meshShapeName(shape);
        ASSERT_EQ(a.vertices.size(), b.vertices.size()) << meshShapeName(shape);
        for (std::size_t i = 0; i < a.vertices.size(); ++i)
            ASSERT_EQ(a.vertices[i].position, b.vertices[i].position) << meshShapeName(shape);
    }
}

}  // namespace
}  // namespace tp
