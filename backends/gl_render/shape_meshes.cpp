/*
 * Generates the vertices and triangles of each shape in code, at unit size, in a full or a
 * low-detail version. buildShapeMesh() picks a builder function, which feeds points into a
 * MeshBuilder and ends with finish(), where the bounding sphere is worked out and the mesh handed
 * over. Round shapes share vertices for smooth shading; trees and rocks go through facet() for
 * flat faces. Lumps and shades come from a hash with fixed seeds, so a shape comes out the same on
 * each build.
 */
#include "backends/gl_render/shape_meshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace tp {

namespace {

constexpr float kPi = 3.14159265358979f;
// The tint's alpha says how much of the instance's colour the shape shader multiplies in. At 1 the
// part takes that colour in full; at 0, as for bark, it keeps its own whatever the instance's
// colour is.
const Vec4 kPlain{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kBark{0.40f, 0.28f, 0.17f, 0.0f};

// A small integer hash giving 0..1, so the lumps of rocks and crowns are the same everywhere.
float hash01(std::uint32_t n) {
    n ^= n >> 16;
    n *= 0x7FEB352Du;
    n ^= n >> 15;
    n *= 0x846CA68Bu;
    n ^= n >> 16;
    // Only the low 24 bits are used because a float holds integers of that size exactly, so the
    // quotient reaches both 0 and 1 but does not pass them.
    return static_cast<float>(n & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// Collects one mesh. Indices refer to vertices by the order they were added, so a vertex must be
// added before a triangle names it.
class MeshBuilder {
  public:
    // The normal is normalized here, so callers may pass any length but zero. w stays 0 except on
    // the capsule, where 1 and -1 tell the shader which way to move the vertex along y.
    std::uint32_t vertex(const Vec3& p, const Vec3& n, const Vec4& tint = kPlain, float w = 0) {
        mesh_.vertices.push_back({Vec4(p, w), glm::normalize(n), tint});
        return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
    }

    // A triangle of smooth vertices, turned so its face points the way its vertex normals do:
    // the builders then need not track the winding of every strip and fan. The capsule's halves
    // are judged where the shader moves them (apart along y), so the flat band between them
    // turns the right way too.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto placed = [this](std::uint32_t i) {
            const Vec4& p = mesh_.vertices[i].position;
            return Vec3(p.x, p.y + 0.5f * p.w, p.z);
        };
        const Vec3 face = glm::cross(placed(b) - placed(a), placed(c) - placed(a));
        const auto& v = mesh_.vertices;
        if (glm::dot(face, v[a].normal + v[b].normal + v[c].normal) < 0) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    // The corners must follow one another around the edge; the quad is split along a to c, and
    // each half finds its own winding.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }

    // A flat-shaded facet facing away from inside, a point within the convex part it belongs
    // to.
    void facet(Vec3 a, Vec3 b, Vec3 c, const Vec3& inside, const Vec4& tint) {
        Vec3 n = glm::cross(b - a, c - a);
        // Three points on a line have no normal, and normalizing a zero vector would give NaNs, so
        // such a facet is dropped.
        if (glm::length(n) < 1e-9f) return;
        if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0) {
            std::swap(b, c);
            n = -n;
        }
        // Each facet gets three vertices of its own: sharing them with a neighbour would need one
        // normal for both faces and lose the hard edge.
        const std::uint32_t first = vertex(a, n, tint);
        vertex(b, n, tint);
        vertex(c, n, tint);
        mesh_.indices.insert(mesh_.indices.end(), {first, first + 1, first + 2});
    }

    // The sphere is centred on the middle of the bounding box, with the radius reaching the
    // farthest vertex: it encloses them all but need not be the smallest that does. The mesh is
    // moved out, so a builder is finished once and then left alone.
    ShapeMesh finish() {
        Vec3 lo(1e9f), hi(-1e9f);
        for (const ShapeVertex& v : mesh_.vertices) {
            lo = glm::min(lo, Vec3(v.position));
            hi = glm::max(hi, Vec3(v.position));
        }
        mesh_.boundsCentre = (lo + hi) * 0.5f;
        float radius = 0;
        for (const ShapeVertex& v : mesh_.vertices)
            radius = std::max(radius, glm::length(Vec3(v.position) - mesh_.boundsCentre));
        mesh_.boundsRadius = radius;
        return std::move(mesh_);
    }

  private:
    ShapeMesh mesh_;
};

// Point i of a ring around the y axis; i equal to segments comes back to the start, give or take
// rounding, so loops can ask for s + 1 without wrapping.
Vec3 ringPoint(float radius, float y, int i, int segments) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    return {radius * std::cos(a), y, radius * std::sin(a)};
}

ShapeMesh box() {
    MeshBuilder b;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            const Vec3 n = axes[axis] * sign;
            // The next two axes in cyclic order span the face. For the y axis these are z and x.
            // Each face has four vertices of its own so the normals stay square to it.
            const Vec3 u = axes[(axis + 1) % 3];
            const Vec3 v = axes[(axis + 2) % 3];
            const std::uint32_t a = b.vertex(n * 0.5f - u * 0.5f - v * 0.5f, n);
            const std::uint32_t c = b.vertex(n * 0.5f + u * 0.5f - v * 0.5f, n);
            const std::uint32_t d = b.vertex(n * 0.5f + u * 0.5f + v * 0.5f, n);
            const std::uint32_t e = b.vertex(n * 0.5f - u * 0.5f + v * 0.5f, n);
            b.quad(a, c, d, e);
        }
    }
    return b.finish();
}

// Rings of a radius-0.5 sphere from the pole at +y (ring 0) to the pole at -y (ring rings),
// between firstRing and lastRing; w marks the capsule half. Returns the first and last ring.
std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> sphereBand(
    MeshBuilder& b, int firstRing, int lastRing, int rings, int segments, float w) {
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> previous;
    for (int r = firstRing; r <= lastRing; ++r) {
        const float theta = kPi * static_cast<float>(r) / static_cast<float>(rings);
        std::vector<std::uint32_t> ring;
        // The loop runs to segments inclusive, so each ring's first and last vertex coincide and s
        // + 1 is a valid index for the last strip.
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                         std::sin(theta) * std::sin(phi));
            ring.push_back(b.vertex(n * 0.5f, n, kPlain, w));
        }
        if (previous.empty()) {
            first = ring;
        } else {
            for (std::size_t s = 0; s < static_cast<std::size_t>(segments); ++s) {
                // At a pole the whole ring is one point, so a quad there would have one triangle
                // without area; a single triangle fills the strip instead. The full sphere thus
                // has 18 x (2 + 10 x 2) = 396 triangles, and the low one 100.
                if (r - 1 == 0) {
                    b.triangle(previous[s], ring[s], ring[s + 1]);  // around the top pole
                } else if (r == rings) {
                    b.triangle(previous[s], ring[s], previous[s + 1]);  // the bottom pole
                } else {
                    b.quad(previous[s], ring[s], ring[s + 1], previous[s + 1]);
                }
            }
        }
        previous = std::move(ring);
    }
    return {std::move(first), std::move(previous)};
}

ShapeMesh sphere(bool full) {
    MeshBuilder b;
    const int rings = full ? 12 : 6;
    sphereBand(b, 0, rings, rings, full ? 18 : 10, 0);
    return b.finish();
}

ShapeMesh capsule(bool full) {
    MeshBuilder b;
    const int rings = full ? 12 : 6;  // even, so each half ends on the equator
    const int segments = full ? 16 : 10;
    // Both halves have their own equator ring, at the same place but with w of 1 and -1. The quads
    // between the two rings have no height in this mesh; they become the straight side once the
    // shader pulls the halves apart.
    const auto top = sphereBand(b, 0, rings / 2, rings, segments, 1).second;
    const auto bottom = sphereBand(b, rings / 2, rings, rings, segments, -1).first;
    for (std::size_t s = 0; s < static_cast<std::size_t>(segments); ++s)
        b.quad(top[s], bottom[s], bottom[s + 1], top[s + 1]);
    ShapeMesh mesh = b.finish();
    // The caps move apart with the size, so the bound is that of the unit box they stay in.
    mesh.boundsCentre = Vec3(0.0f);
    // Half the diagonal of a unit box: the root of 3 x 0.5 squared, about 0.866.
    mesh.boundsRadius = std::sqrt(0.75f);
    return mesh;
}

ShapeMesh cylinder(bool full) {
    MeshBuilder b;
    const int segments = full ? 18 : 8;
    std::vector<std::uint32_t> top, bottom, topCap, bottomCap;
    for (int s = 0; s <= segments; ++s) {
        const Vec3 p = ringPoint(0.5f, 0, s, segments);
        const Vec3 n = glm::normalize(p);
        top.push_back(b.vertex(p + Vec3(0, 0.5f, 0), n));
        bottom.push_back(b.vertex(p - Vec3(0, 0.5f, 0), n));
        // The caps repeat the rim's positions because their normals point along y while the side's
        // point outward; shared vertices would smear the shading over the edge.
        topCap.push_back(b.vertex(p + Vec3(0, 0.5f, 0), {0, 1, 0}));
        bottomCap.push_back(b.vertex(p - Vec3(0, 0.5f, 0), {0, -1, 0}));
    }
    const std::uint32_t topCentre = b.vertex({0, 0.5f, 0}, {0, 1, 0});
    const std::uint32_t bottomCentre = b.vertex({0, -0.5f, 0}, {0, -1, 0});
    for (std::size_t s = 0; s < static_cast<std::size_t>(segments); ++s) {
        b.quad(top[s], bottom[s], bottom[s + 1], top[s + 1]);
        b.triangle(topCentre, topCap[s], topCap[s + 1]);
        b.triangle(bottomCentre, bottomCap[s], bottomCap[s + 1]);
    }
    return b.finish();
}

ShapeMesh cone(bool full) {
    MeshBuilder b;
    const int segments = full ? 18 : 8;
    const std::uint32_t baseCentre = b.vertex({0, -0.5f, 0}, {0, -1, 0});
    for (int s = 0; s < segments; ++s) {
        const Vec3 p0 = ringPoint(0.5f, -0.5f, s, segments);
        const Vec3 p1 = ringPoint(0.5f, -0.5f, s + 1, segments);
        // The side's normal leans up by the slope: radius 0.5 over a height of 1.
        const Vec3 n0 = glm::normalize(Vec3(p0.x, 0.25f, p0.z));
        // The points lie 0.5 from the axis, so a y of 0.25 gives the 2 to 1 ratio of outward to
        // upward that is perpendicular to the side.
        const Vec3 n1 = glm::normalize(Vec3(p1.x, 0.25f, p1.z));
        // The apex has no single normal, so each segment gets its own apex vertex whose normal
        // points along the segment's middle: step 2s + 1 of twice as many steps is halfway between
        // s and s + 1.
        const Vec3 mid = ringPoint(0.5f, 0.25f, 2 * s + 1, 2 * segments);
        const std::uint32_t a = b.vertex(p0, n0);
        const std::uint32_t c = b.vertex(p1, n1);
        const std::uint32_t apex =
            b.vertex({0, 0.5f, 0}, glm::normalize(Vec3(mid.x, 0.25f, mid.z)));
        b.triangle(a, c, apex);
        b.triangle(baseCentre, b.vertex(p0, {0, -1, 0}), b.vertex(p1, {0, -1, 0}));
    }
    return b.finish();
}

// A flat-shaded cone from a ring at baseY to an apex, with its underside when asked (seen only
// from below, close up).
void facetedCone(MeshBuilder& b, float baseY, float radius, float apexY, int sides,
                 const Vec4& tint, std::uint32_t seed, bool underside) {
    const Vec3 apex(0, apexY, 0);
    // A quarter of the way up the axis is within the cone, which is what facet() needs to turn the
    // sides outward.
    const Vec3 inside(0, baseY + (apexY - baseY) * 0.25f, 0);
    const Vec3 baseCentre(0, baseY, 0);
    for (int s = 0; s < sides; ++s) {
        const Vec3 p0 = ringPoint(radius, baseY, s, sides);
        const Vec3 p1 = ringPoint(radius, baseY, s + 1, sides);
        // Shades run from 0.9 to 1.05 of the tint, so neighbouring facets differ a little even
        // under the same light.
        const float shade = 0.9f + 0.15f * hash01(seed + static_cast<std::uint32_t>(s));
        b.facet(p0, p1, apex, inside, Vec4(Vec3(tint) * shade, tint.a));
        if (underside)
            b.facet(p0, p1, baseCentre, inside + Vec3(0, 1, 0), Vec4(Vec3(tint) * 0.7f, tint.a));
    }
}

// A flat-shaded prism, the trunk of a tree.
void trunk(MeshBuilder& b, float radius, float height, int sides) {
    // Only the sides are built. The top end is covered by the crown: in the pine the trunk ends at
    // 0.3, above the lowest cone's base at 0.18.
    const Vec3 inside(0, height * 0.5f, 0);
    for (int s = 0; s < sides; ++s) {
        const Vec3 b0 = ringPoint(radius, 0, s, sides);
        const Vec3 b1 = ringPoint(radius, 0, s + 1, sides);
        const Vec3 t0 = b0 + Vec3(0, height, 0);
        const Vec3 t1 = b1 + Vec3(0, height, 0);
        b.facet(b0, b1, t1, inside, kBark);
        b.facet(b0, t1, t0, inside, kBark);
    }
}

ShapeMesh pine(bool full) {
    MeshBuilder b;
    trunk(b, 0.05f, 0.3f, full ? 6 : 4);
    const int sides = full ? 7 : 5;
    facetedCone(b, 0.18f, 0.45f, 0.62f, sides, Vec4(0.85f, 0.85f, 0.85f, 1), 11, full);
    facetedCone(b, 0.42f, 0.36f, 0.82f, sides, Vec4(0.95f, 0.95f, 0.95f, 1), 23, full);
    facetedCone(b, 0.64f, 0.26f, 1.0f, sides, Vec4(1.05f, 1.05f, 1.05f, 1), 37, full);
    return b.finish();
}

// Points and triangles of a closed solid, before it is turned into facets.
struct Polyhedron {
    std::vector<Vec3> points;
    std::vector<std::array<std::uint32_t, 3>> faces;
};

// An icosahedron on the unit sphere (20 faces), split once (80 faces) when subdivided: the
// base of crowns and rocks.
Polyhedron icosphere(bool subdivided) {
    // The golden ratio: with it, the twelve points below are the corners of three crossed
    // rectangles and all edges come out equal.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    Polyhedron p;
    p.points = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& q : p.points)
        q = glm::normalize(q);
    std::vector<std::array<std::uint32_t, 3>> base = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    if (!subdivided) {
        p.faces = std::move(base);
        return p;
    }
    // Two faces share each edge, so a midpoint is remembered under its edge's two indices, smaller
    // first, and used by both. Without this the copies would have different indices, lump() would
    // move them apart and the surface would tear. The 30 edges add 30 points to the 12.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> midpoints;
    auto midpoint = [&](std::uint32_t a, std::uint32_t b) {
        const auto key = std::minmax(a, b);
        if (auto it = midpoints.find(key); it != midpoints.end()) return it->second;
        p.points.push_back(glm::normalize(p.points[a] + p.points[b]));
        const auto index = static_cast<std::uint32_t>(p.points.size() - 1);
        midpoints.emplace(key, index);
        return index;
    };
    for (const auto& f : base) {
        const std::uint32_t ab = midpoint(f[0], f[1]);
        const std::uint32_t bc = midpoint(f[1], f[2]);
        const std::uint32_t ca = midpoint(f[2], f[0]);
        p.faces.push_back({f[0], ab, ca});
        p.faces.push_back({f[1], bc, ab});
        p.faces.push_back({f[2], ca, bc});
        p.faces.push_back({ab, bc, ca});
    }
    return p;
}

// Lumps a polyhedron's points outward by 1 - depth .. 1 of their radius, shared points moving
// together so the surface stays closed.
void lump(Polyhedron& p, float depth, std::uint32_t seed) {
    // The scale depends only on the seed and the point's index. The first 12 points are the same
    // with and without subdivision, so both detail levels get the same lumps there and keep a
    // similar outline.
    for (std::size_t i = 0; i < p.points.size(); ++i)
        p.points[i] *= 1.0f - depth * hash01(seed + static_cast<std::uint32_t>(i) * 7919u);
}

// Each face is turned away from inside, so the winding in the face lists does not matter, but
// inside must lie within the solid.
void facets(MeshBuilder& b, const Polyhedron& p, const Vec3& inside, const Vec4& tint,
            std::uint32_t seed) {
    for (std::size_t i = 0; i < p.faces.size(); ++i) {
        const auto& f = p.faces[i];
        const float shade = 0.9f + 0.15f * hash01(seed + static_cast<std::uint32_t>(i));
        b.facet(p.points[f[0]], p.points[f[1]], p.points[f[2]], inside,
                Vec4(Vec3(tint) * shade, tint.a));
    }
}

ShapeMesh broadleaf(bool full) {
    MeshBuilder b;
    trunk(b, 0.06f, 0.45f, full ? 6 : 4);
    Polyhedron crown = icosphere(full);
    lump(crown, 0.15f, 101);
    // The crown reaches from about 0.36 to 0.98 at most, so the trunk, 0.45 high, ends inside it.
    const Vec3 centre(0, 0.67f, 0);
    for (Vec3& q : crown.points)
        q = centre + q * Vec3(0.33f, 0.31f, 0.33f);
    facets(b, crown, centre, kPlain, 211);
    return b.finish();
}

ShapeMesh rock(bool full) {
    MeshBuilder b;
    Polyhedron stone = icosphere(full);
    lump(stone, 0.3f, 307);
    for (Vec3& q : stone.points) {
        // The stone is squashed to 0.7 of its height and cut off at -0.45, which flattens the
        // underside: a point at -1 would go to -0.7 and is raised to -0.45.
        q.y = std::max(q.y * 0.7f, -0.45f);
    }
    // Fit into the unit box: one metre across at the widest.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const Vec3& q : stone.points) {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    const Vec3 centre = (lo + hi) * 0.5f;
    // One divisor for all three axes keeps the proportions. A stone 1.8 wide and 1.1 high becomes
    // 1 wide and about 0.61 high, centred on the origin.
    const float across = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    for (Vec3& q : stone.points)
        q = (q - centre) / across;
    facets(b, stone, Vec3(0.0f), kPlain, 401);
    return b.finish();
}

// A flat square at y = 0 with no thickness. The upward normals make triangle() wind both halves to
// face up.
ShapeMesh water() {
    MeshBuilder b;
    const std::uint32_t a = b.vertex({-0.5f, 0, -0.5f}, {0, 1, 0});
    const std::uint32_t c = b.vertex({0.5f, 0, -0.5f}, {0, 1, 0});
    const std::uint32_t d = b.vertex({0.5f, 0, 0.5f}, {0, 1, 0});
    const std::uint32_t e = b.vertex({-0.5f, 0, 0.5f}, {0, 1, 0});
    b.quad(a, c, d, e);
    return b.finish();
}

}  // namespace

// Box and water have one version, so detail makes no difference to them.
ShapeMesh buildShapeMesh(MeshShape shape, ShapeDetail detail) {
    const bool full = detail == ShapeDetail::Full;
    switch (shape) {
        case MeshShape::Box:
            return box();
        case MeshShape::Sphere:
            return sphere(full);
        case MeshShape::Capsule:
            return capsule(full);
        case MeshShape::Cylinder:
            return cylinder(full);
        case MeshShape::Cone:
            return cone(full);
        case MeshShape::Pine:
            return pine(full);
        case MeshShape::Broadleaf:
            return broadleaf(full);
        case MeshShape::Rock:
            return rock(full);
        case MeshShape::Water:
            return water();
    }
    // Reached only by a value that is none of the cases above; a box then stands in, so the caller
    // still gets a mesh with triangles and bounds.
    return box();
}

}  // namespace tp
