// The unit shapes of MeshRenderer (engine/render/mesh_renderer.h), built procedurally once:
// low-poly geometry in the shape's own unit space, which the renderer scales by size and places
// with the component's model matrix.
//
//   box, sphere, cylinder, cone   one metre across and tall, centred on the origin; sphere and
//                                 cylinder sides smooth, box and cone base flat
//   capsule                       a sphere of radius 0.5 split into two halves (position.w = +1
//                                 top, -1 bottom) joined by a band; the vertex shader pulls the
//                                 halves apart so the caps stay round whatever the size
//   pine                          a trunk under three stacked cones, standing on the origin, one
//                                 metre tall, flat shaded
//   broadleaf                     a trunk under a lumpy round crown, standing on the origin, one
//                                 metre tall, flat shaded
//   rock                          a lumpy, flattened boulder one metre across, flat shaded
//   water                         a flat square one metre across at y = 0, facing up
//
// Each shape comes in two details: Full for what is near, Low (about a third of the vertices:
// fewer sides, an unsplit crown or boulder) for what covers few pixels. Both fill the same
// bounds.
//
// Triangles wind counter-clockwise seen from outside: cross(b - a, c - a) points out of the
// shape. Pure CPU work; the GL buffers are made by the scene renderer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/render/mesh_renderer.h"

namespace tp {

struct ShapeVertex {
    // xyz in unit space; w is the capsule half (+1 top, -1 bottom), 0 for every other shape.
    Vec4 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    // The albedo is tint.rgb * mix(1, instance colour, tint.a): a = 1 takes the component's
    // colour shaded by rgb (a tree's crown), a = 0 is a fixed colour (its trunk).
    Vec4 tint{1.0f};
};

struct ShapeMesh {
    std::vector<ShapeVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    // A sphere in unit space holding every point of the shape as drawn, for culling.
    Vec3 boundsCentre{0.0f};
    float boundsRadius = 0.0f;
};

inline constexpr std::array<MeshShape, 9> kAllMeshShapes{
    MeshShape::Box,  MeshShape::Sphere,    MeshShape::Capsule, MeshShape::Cylinder, MeshShape::Cone,
    MeshShape::Pine, MeshShape::Broadleaf, MeshShape::Rock,    MeshShape::Water};

enum class ShapeDetail { Full, Low };

// The same shape gives the same mesh on every call and machine (no randomness but a fixed
// integer hash). Cost: microseconds; done once per renderer.
ShapeMesh buildShapeMesh(MeshShape shape, ShapeDetail detail = ShapeDetail::Full);

}  // namespace tp
