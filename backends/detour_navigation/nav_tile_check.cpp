#include "backends/detour_navigation/nav_tile_check.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tp {

namespace {

std::uint64_t align4(std::uint64_t bytes) {
    return (bytes + 3) & ~std::uint64_t{3};
}

// Detour keeps vertex indices in 16 bits and this build never makes more polygons per tile than
// the polygon bits of a reference allow.
constexpr int kMaxTileVerts = 0xffff;
// Recast's polygons wind so that the shoelace sum over (x, z) is negative (clockwise with x to
// the right and z up): this is the sign that sum, and every corner's side of an edge, must not
// have.
constexpr double kWinding = 1;

Result<void> wrong(const std::string& field, const std::string& what) {
    return makeError("tile field " + field + " " + what);
}

bool finite3(const float* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Copies an array element out of the block: the block is only guaranteed 4-byte alignment
// relative to its start.
template <class T>
T element(const unsigned char* base, std::size_t index) {
    T value;
    std::memcpy(&value, base + index * sizeof(T), sizeof(T));
    return value;
}

// How far (metres) a tile's bounds and border vertices may lie off its square of the grid:
// float rounding only, far below a voxel.
constexpr float kEdgeTolerance = 0.01f;

float vertexX(const unsigned char* verts, unsigned index) {
    float v[3];
    std::memcpy(v, verts + std::size_t(index) * sizeof v, sizeof v);
    return v[0];
}
float vertexZ(const unsigned char* verts, unsigned index) {
    float v[3];
    std::memcpy(v, verts + std::size_t(index) * sizeof v, sizeof v);
    return v[2];
}

// Detour walks a ray or a path from polygon to polygon through their shared edges and trusts
// the geometry to move it forward: a polygon folded back over its neighbour sends it back and
// forth for ever. So every polygon must be convex, seen from above, with the winding Recast gives
// every polygon; every inner edge must be shared the other way round by the neighbour it names;
// and every portal must lie on the tile side it names. Then neighbours lie on opposite sides of
// their edge and no two linked polygons overlap.
Result<void> checkPolygonShapes(const dtMeshHeader& h, const unsigned char* polyBytes,
                                const unsigned char* verts, float x0, float z0,
                                const NavTileLayout& layout) {
    const float x1 = x0 + layout.params.tileWidth;
    const float z1 = z0 + layout.params.tileHeight;
    for (int i = 0; i < h.polyCount; ++i) {
        const auto poly = element<dtPoly>(polyBytes, std::size_t(i));
        const int n = poly.vertCount;
        for (int j = 0; j < n; ++j) {
            for (int k = j + 1; k < n; ++k) {
                if (poly.verts[j] == poly.verts[k])
                    return wrong("polys", "has a polygon that repeats a corner");
            }
        }
        double area = 0;
        for (int j = 0; j < n; ++j) {
            const unsigned a = poly.verts[j], b = poly.verts[(j + 1) % n];
            const double ax = vertexX(verts, a), az = vertexZ(verts, a);
            const double bx = vertexX(verts, b), bz = vertexZ(verts, b);
            area += ax * bz - bx * az;
            // Every corner on the inner side of every edge (or on its line): convex and simple.
            const double ex = bx - ax, ez = bz - az;
            for (int k = 0; k < n; ++k) {
                const double cx = vertexX(verts, poly.verts[k]) - ax;
                const double cz = vertexZ(verts, poly.verts[k]) - az;
                const double side = ex * cz - ez * cx;
                const double scale = std::hypot(ex, ez) * std::hypot(cx, cz);
                if (side * kWinding > 1e-5 * scale)
                    return wrong("polys", "has a polygon that is not convex in its winding");
            }
            const unsigned short nei = poly.neis[j];
            if (nei & DT_EXT_LINK) {
                const int dir = nei & 0xff;
                const auto on = [&](float coordA, float coordB, float line) {
                    return std::abs(coordA - line) <= kEdgeTolerance &&
                           std::abs(coordB - line) <= kEdgeTolerance;
                };
                const bool onSide = (dir == 0 && on(float(ax), float(bx), x1)) ||
                                    (dir == 4 && on(float(ax), float(bx), x0)) ||
                                    (dir == 2 && on(float(az), float(bz), z1)) ||
                                    (dir == 6 && on(float(az), float(bz), z0));
                if (!onSide) return wrong("polys", "has a portal off the tile side it names");
            } else if (nei != 0) {
                const int other = nei - 1;
                if (other == i) return wrong("polys", "names itself as a neighbour");
                const auto neighbour = element<dtPoly>(polyBytes, std::size_t(other));
                bool shared = false;
                for (int m = 0; m < neighbour.vertCount && !shared; ++m) {
                    shared = neighbour.verts[m] == b &&
                             neighbour.verts[(m + 1) % neighbour.vertCount] == a &&
                             neighbour.neis[m] == i + 1;
                }
                if (!shared)
                    return wrong("polys", "names a neighbour that does not share the edge back");
            }
        }
        if (area * kWinding >= 0) return wrong("polys", "has a polygon without area or reversed");
    }
    return {};
}

}  // namespace

Result<void> checkNavTile(const unsigned char* data, std::size_t size,
                          const NavTileLayout& layout) {
    if (size < sizeof(dtMeshHeader)) return wrong("header", "is cut short");
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC) return wrong("magic", "is not Detour's");
    if (h.version != DT_NAVMESH_VERSION) return wrong("version", "is not this Detour's");
    if (h.x < 0 || h.x >= layout.tilesX || h.y < 0 || h.y >= layout.tilesZ || h.layer != 0) {
        return wrong("x/y/layer", "lies outside the level's " + std::to_string(layout.tilesX) +
                                      " x " + std::to_string(layout.tilesZ) + " tile grid");
    }
    if (h.polyCount < 1 || h.polyCount > layout.params.maxPolys)
        return wrong("polyCount", "is outside 1 to " + std::to_string(layout.params.maxPolys));
    if (h.vertCount < 3 || h.vertCount > kMaxTileVerts)
        return wrong("vertCount", "is outside 3 to " + std::to_string(kMaxTileVerts));
    if (h.offMeshConCount != 0) return wrong("offMeshConCount", "is not 0");
    if (h.offMeshBase != h.polyCount) return wrong("offMeshBase", "is not polyCount");
    if (h.detailMeshCount != h.polyCount) return wrong("detailMeshCount", "is not polyCount");
    if (h.detailVertCount < 0 || h.detailTriCount < 1)
        return wrong("detailVertCount/detailTriCount", "is out of range");
    if (h.bvNodeCount < 0 || h.bvNodeCount > 2 * h.polyCount)
        return wrong("bvNodeCount", "is outside 0 to twice polyCount");
    if (h.maxLinkCount < 1) return wrong("maxLinkCount", "is below 1");
    if (h.walkableHeight != layout.walkableHeight || h.walkableRadius != layout.walkableRadius ||
        h.walkableClimb != layout.walkableClimb) {
        return wrong("walkableHeight/Radius/Climb", "differs from the level's agent settings");
    }
    if (h.bvQuantFactor != 1.f / layout.cellSize)
        return wrong("bvQuantFactor", "differs from the level's cell size");

    // The arrays in the order and with the padding addTile lays them out in; the block must hold
    // exactly them.
    const std::uint64_t header = align4(sizeof(dtMeshHeader));
    const std::uint64_t verts = align4(sizeof(float) * 3 * std::uint64_t(h.vertCount));
    const std::uint64_t polys = align4(sizeof(dtPoly) * std::uint64_t(h.polyCount));
    const std::uint64_t links = align4(sizeof(dtLink) * std::uint64_t(h.maxLinkCount));
    const std::uint64_t details = align4(sizeof(dtPolyDetail) * std::uint64_t(h.detailMeshCount));
    const std::uint64_t detailVerts = align4(sizeof(float) * 3 * std::uint64_t(h.detailVertCount));
    const std::uint64_t detailTris = align4(4 * std::uint64_t(h.detailTriCount));
    const std::uint64_t bvNodes = align4(sizeof(dtBVNode) * std::uint64_t(h.bvNodeCount));
    const std::uint64_t expected =
        header + verts + polys + links + details + detailVerts + detailTris + bvNodes;
    if (expected != size) {
        return wrong("counts", "describe " + std::to_string(expected) + " bytes but the tile has " +
                                   std::to_string(size));
    }
    const unsigned char* vertBytes = data + header;
    const unsigned char* polyBytes = vertBytes + verts;
    const unsigned char* detailBytes = polyBytes + polys + links;
    const unsigned char* detailVertBytes = detailBytes + details;
    const unsigned char* detailTriBytes = detailVertBytes + detailVerts;
    const unsigned char* bvBytes = detailTriBytes + detailTris;

    // Bounds: finite, on the tile's own square of the grid (to within rounding), and holding
    // every vertex, so neighbouring tiles cannot overlap.
    if (!finite3(h.bmin) || !finite3(h.bmax) || h.bmin[0] > h.bmax[0] || h.bmin[1] > h.bmax[1] ||
        h.bmin[2] > h.bmax[2]) {
        return wrong("bmin/bmax", "is not a box");
    }
    const float tol = kEdgeTolerance;
    const float x0 = layout.params.orig[0] + static_cast<float>(h.x) * layout.params.tileWidth;
    const float z0 = layout.params.orig[2] + static_cast<float>(h.y) * layout.params.tileHeight;
    if (std::abs(h.bmin[0] - x0) > tol || std::abs(h.bmin[2] - z0) > tol ||
        std::abs(h.bmax[0] - (x0 + layout.params.tileWidth)) > tol ||
        std::abs(h.bmax[2] - (z0 + layout.params.tileHeight)) > tol) {
        return wrong("bmin/bmax", "is not the square of tile " + std::to_string(h.x) + ", " +
                                      std::to_string(h.y));
    }
    auto insideBounds = [&](const float* v) {
        const float ytol = layout.cellSize + layout.cellHeight;
        return finite3(v) && v[0] >= h.bmin[0] - tol && v[0] <= h.bmax[0] + tol &&
               v[1] >= h.bmin[1] - ytol && v[1] <= h.bmax[1] + ytol && v[2] >= h.bmin[2] - tol &&
               v[2] <= h.bmax[2] + tol;
    };
    for (int i = 0; i < h.vertCount; ++i) {
        float v[3];
        std::memcpy(v, vertBytes + std::size_t(i) * sizeof v, sizeof v);
        if (!insideBounds(v)) return wrong("verts", "has a vertex outside the tile's bounds");
    }
    for (int i = 0; i < h.detailVertCount; ++i) {
        float v[3];
        std::memcpy(v, detailVertBytes + std::size_t(i) * sizeof v, sizeof v);
        if (!insideBounds(v)) return wrong("detailVerts", "has a vertex outside the tile's bounds");
    }

    // Polygons: ground polygons of 3 to 6 corners, corners inside the vertex array, neighbours
    // inside this tile or a portal to a side. addTile allocates one link per edge and two per
    // portal edge, and the header must say exactly that.
    std::int64_t linksNeeded = 0;
    std::vector<unsigned char> cornerCount(static_cast<std::size_t>(h.polyCount));
    for (int i = 0; i < h.polyCount; ++i) {
        const auto poly = element<dtPoly>(polyBytes, std::size_t(i));
        if (poly.getType() != DT_POLYTYPE_GROUND)
            return wrong("polys", "has a polygon not on ground");
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON)
            return wrong("polys",
                         "has a polygon of " + std::to_string(poly.vertCount) + " corners");
        cornerCount[std::size_t(i)] = poly.vertCount;
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h.vertCount)
                return wrong("polys", "names a vertex past vertCount");
            const unsigned short nei = poly.neis[j];
            if (nei & DT_EXT_LINK) {
                if ((nei & 0xff) > 7 || (nei & 0x7f00) != 0)
                    return wrong("polys", "has a portal to no side");
                linksNeeded += 3;
            } else {
                if (nei > h.polyCount) return wrong("polys", "names a neighbour past polyCount");
                linksNeeded += 1;
            }
        }
    }
    if (linksNeeded != h.maxLinkCount) {
        return wrong("maxLinkCount", "is " + std::to_string(h.maxLinkCount) +
                                         " but the polygons need " + std::to_string(linksNeeded));
    }
    if (auto shaped = checkPolygonShapes(h, polyBytes, vertBytes, x0, z0, layout); !shaped)
        return shaped;

    // Detail meshes: one per polygon, their vertices and triangles inside the detail arrays, and
    // each triangle corner either a polygon corner or one of the sub-mesh's own vertices.
    for (int i = 0; i < h.detailMeshCount; ++i) {
        const auto detail = element<dtPolyDetail>(detailBytes, std::size_t(i));
        if (std::uint64_t(detail.vertBase) + detail.vertCount > std::uint64_t(h.detailVertCount) ||
            std::uint64_t(detail.triBase) + detail.triCount > std::uint64_t(h.detailTriCount) ||
            detail.triCount < 1) {
            return wrong("detailMeshes", "reaches past the detail arrays");
        }
        const unsigned corners = cornerCount[std::size_t(i)];
        bool outlined = false;
        for (unsigned t = 0; t < detail.triCount; ++t) {
            const unsigned char* tri = detailTriBytes + (std::size_t(detail.triBase) + t) * 4;
            for (int k = 0; k < 3; ++k) {
                if (tri[k] >= corners + detail.vertCount)
                    return wrong("detailTris", "names a vertex outside its sub-mesh");
                if ((tri[3] >> (2 * k)) & DT_DETAIL_EDGE_BOUNDARY) outlined = true;
            }
        }
        // The nearest point to a spot outside the polygon is looked for on these edges only;
        // Detour has no answer (a null read) when there are none.
        if (!outlined) return wrong("detailTris", "marks no edge of its polygon's outline");
    }

    // Bounding-volume tree: leaves name a polygon, inner nodes skip forward inside the tree.
    for (int i = 0; i < h.bvNodeCount; ++i) {
        const auto node = element<dtBVNode>(bvBytes, std::size_t(i));
        if (node.i >= 0) {
            if (node.i >= h.polyCount) return wrong("bvTree", "names a polygon past polyCount");
        } else if (node.i == INT32_MIN || -std::int64_t(node.i) > h.bvNodeCount - i) {
            return wrong("bvTree", "skips past its end");
        }
    }
    return {};
}

}  // namespace tp
