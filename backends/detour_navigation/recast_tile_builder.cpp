#include "backends/detour_navigation/recast_tile_builder.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/detour_navigation/nav_box_shape.h"

namespace tp {

namespace {

// Every polygon gets this flag; the query filter walks polygons that have it.
constexpr unsigned short kWalkFlag = 1;
// Detour's 32-bit polygon references share 22 bits between tile and polygon index; the other
// ten at least are the salt that makes stale references detectable.
constexpr int kTileAndPolyBits = 22;

// Collects Recast's error lines for one tile, so a failed build can say what went wrong. One per
// tile and thread: rcContext is not shared between threads.
class TileContext : public rcContext {
  public:
    TileContext() : rcContext(true) { enableTimer(false); }
    const std::string& errors() const { return errors_; }

  protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors_.empty()) errors_ += "; ";
        errors_.append(msg, static_cast<std::size_t>(len));
    }

  private:
    std::string errors_;
};

struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// What every tile shares: the Recast settings in voxels, the terrain's extent and the tile grid.
struct BuildPlan {
    rcConfig base{};  // width, height and bounds are filled in per tile
    float minX = 0, minZ = 0;
    int tilesX = 0, tilesZ = 0;
    int polyBits = 0;
};

struct PreparedBox {
    NavBoxShape shape;
    bool solid = false;  // obstacles are solid; unwalkable areas only take ground away
};

struct TileOutcome {
    NavTileData data;
    int polygons = 0;
    std::string error;
};

Result<BuildPlan> planBuild(const NavBuildInput& input) {
    const NavTerrain& t = input.terrain;
    const NavBuildSettings& s = input.settings;
    BuildPlan plan;
    rcConfig& c = plan.base;
    c.cs = s.cellSize;
    c.ch = s.cellHeight;
    c.walkableSlopeAngle = s.maxSlopeDegrees;
    c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
    c.walkableClimb = static_cast<int>(std::floor(s.maxClimb / c.ch));
    c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
    // Edges of at most 12 m and 1.3 voxels of outline error keep polygons large on open ground
    // (short paths, fast searches) while following obstacles closely.
    c.maxEdgeLen = static_cast<int>(12.f / c.cs);
    c.maxSimplificationError = 1.3f;
    // Patches of walkable ground under 8 x 8 voxels (about 6 m^2 at 0.3 m) are noise: a rock top
    // the voxels missed, a sliver between two trees.
    c.minRegionArea = 8 * 8;
    c.mergeRegionArea = 20 * 20;
    c.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // The detail mesh carries the terrain's height to within one voxel height, so agents stand on
    // the ground rather than on the flat polygons.
    c.detailSampleDist = c.cs * 6 < 0.9f ? 0 : c.cs * 6;
    c.detailSampleMaxError = c.ch;
    c.borderSize = c.walkableRadius + 3;

    plan.minX = t.origin.x;
    plan.minZ = t.origin.z;
    const float sizeX = static_cast<float>(t.width - 1) * t.spacing;
    const float sizeZ = static_cast<float>(t.depth - 1) * t.spacing;
    const int cellsX = std::max(1, static_cast<int>(sizeX / c.cs + 0.5f));
    const int cellsZ = std::max(1, static_cast<int>(sizeZ / c.cs + 0.5f));
    c.tileSize = s.tileSize > 0 ? std::max(16, static_cast<int>(std::ceil(s.tileSize / c.cs)))
                                : std::max(cellsX, cellsZ);
    plan.tilesX = (cellsX + c.tileSize - 1) / c.tileSize;
    plan.tilesZ = (cellsZ + c.tileSize - 1) / c.tileSize;

    const long tiles = static_cast<long>(plan.tilesX) * plan.tilesZ;
    int tileBits = 0;
    while ((1L << tileBits) < tiles)
        ++tileBits;
    if (tileBits > 14) {
        return makeError("The navigation terrain needs " + std::to_string(tiles) +
                         " tiles; a larger tile size is needed (at most 16384 tiles).");
    }
    plan.polyBits = kTileAndPolyBits - tileBits;
    return plan;
}

// The terrain cells under [minX, maxX] x [minZ, maxZ] as triangles, two per cell, each wound so
// its normal points up (+y): Recast counts downward-facing triangles as unwalkable.
void appendTerrain(const NavTerrain& t, const float* bmin, const float* bmax,
                   std::vector<float>& verts, std::vector<int>& tris, float& minY, float& maxY) {
    auto sampleIndex = [&](float world, float origin, int count, bool up) {
        const float f = (world - origin) / t.spacing;
        const int i = static_cast<int>(up ? std::ceil(f) : std::floor(f));
        return std::clamp(i, 0, count - 1);
    };
    const int x0 = sampleIndex(bmin[0], t.origin.x, t.width, false);
    const int x1 = sampleIndex(bmax[0], t.origin.x, t.width, true);
    const int z0 = sampleIndex(bmin[2], t.origin.z, t.depth, false);
    const int z1 = sampleIndex(bmax[2], t.origin.z, t.depth, true);
    if (x1 <= x0 || z1 <= z0) return;

    const int columns = x1 - x0 + 1;
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const float h = t.origin.y + t.heights[static_cast<std::size_t>(z) * t.width + x];
            minY = std::min(minY, h);
            maxY = std::max(maxY, h);
            verts.insert(verts.end(), {t.origin.x + static_cast<float>(x) * t.spacing, h,
                                       t.origin.z + static_cast<float>(z) * t.spacing});
        }
    }
    for (int z = 0; z < z1 - z0; ++z) {
        for (int x = 0; x < x1 - x0; ++x) {
            const int a = z * columns + x;  // (x, z)
            const int b = a + 1;            // (x + 1, z)
            const int c = a + columns;      // (x, z + 1)
            const int d = c + 1;            // (x + 1, z + 1)
            // (c - a) x (b - a) = (0, 0, 1) x (1, 0, 0) = (0, 1, 0): facing up; likewise b, c, d.
            tris.insert(tris.end(), {a, c, b, b, c, d});
        }
    }
}

bool overlaps(const NavBoxShape& shape, const float* bmin, const float* bmax) {
    return shape.max.x >= bmin[0] && shape.min.x <= bmax[0] && shape.max.z >= bmin[2] &&
           shape.min.z <= bmax[2];
}

TileOutcome fail(TileContext& ctx, int tx, int tz, const char* step) {
    TileOutcome out;
    out.error = "Navigation tile " + std::to_string(tx) + ", " + std::to_string(tz) + ": " + step +
                " failed" + (ctx.errors().empty() ? "." : " (" + ctx.errors() + ").");
    return out;
}

TileOutcome buildTile(const NavBuildInput& input, const BuildPlan& plan,
                      const std::vector<PreparedBox>& boxes, int tx, int tz) {
    TileContext ctx;
    const NavBuildSettings& s = input.settings;
    rcConfig cfg = plan.base;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = plan.minX + static_cast<float>(tx) * tileWorld - border;
    cfg.bmin[2] = plan.minZ + static_cast<float>(tz) * tileWorld - border;
    cfg.bmax[0] = plan.minX + static_cast<float>(tx + 1) * tileWorld + border;
    cfg.bmax[2] = plan.minZ + static_cast<float>(tz + 1) * tileWorld + border;
    cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;

    std::vector<float> verts;
    std::vector<int> tris;
    float minY = INFINITY, maxY = -INFINITY;
    appendTerrain(input.terrain, cfg.bmin, cfg.bmax, verts, tris, minY, maxY);
    if (tris.empty()) return {};
    std::vector<const PreparedBox*> near;
    for (const PreparedBox& box : boxes) {
        if (overlaps(box.shape, cfg.bmin, cfg.bmax)) {
            near.push_back(&box);
            if (box.solid) maxY = std::max(maxY, box.shape.max.y);
        }
    }
    // Half a voxel below the lowest ground keeps flat ground at that height off a voxel
    // boundary, where rounding would put the surface a whole voxel up.
    cfg.bmin[1] = minY - 0.5f * cfg.ch;
    cfg.bmax[1] = maxY + s.agentHeight + cfg.ch;

    // Voxelise: terrain triangles walkable where flat enough, obstacle faces never walkable.
    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        return fail(ctx, tx, tz, "creating the heightfield");
    }
    const int vertCount = static_cast<int>(verts.size() / 3);
    const int triCount = static_cast<int>(tris.size() / 3);
    std::vector<unsigned char> areas(static_cast<std::size_t>(triCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), vertCount, tris.data(),
                            triCount, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), vertCount, tris.data(), areas.data(), triCount,
                              *solid, cfg.walkableClimb)) {
        return fail(ctx, tx, tz, "rasterising the terrain");
    }
    const std::vector<unsigned char> boxAreas(12, RC_NULL_AREA);
    for (const PreparedBox* box : near) {
        if (box->solid && !rcRasterizeTriangles(&ctx, box->shape.triangles.data(), boxAreas.data(),
                                                12, *solid, cfg.walkableClimb)) {
            return fail(ctx, tx, tz, "rasterising an obstacle");
        }
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return fail(ctx, tx, tz, "building the compact heightfield");
    }
    solid.reset();

    // Take the ground inside obstacles and unwalkable areas out before eroding, so the erosion
    // also keeps agentRadius of clearance from them. The volume reaches maxClimb below the box so
    // ground a little under a box's bottom goes too.
    for (const PreparedBox* box : near) {
        const NavBoxShape& shape = box->shape;
        if (shape.outline.size() < 9) continue;
        rcMarkConvexPolyArea(&ctx, shape.outline.data(), static_cast<int>(shape.outline.size() / 3),
                             shape.min.y - s.maxClimb - cfg.ch, shape.max.y + cfg.ch, RC_NULL_AREA,
                             *chf);
    }
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        return fail(ctx, tx, tz, "eroding the walkable area");
    }

    // Watershed regions give the best polygons for open terrain; each tile is small enough that
    // their extra cost stays within budget.
    if (!rcBuildDistanceField(&ctx, *chf)) return fail(ctx, tx, tz, "building the distance field");
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return fail(ctx, tx, tz, "building regions");
    }
    std::unique_ptr<rcContourSet, ContourFree> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        return fail(ctx, tx, tz, "tracing contours");
    }
    if (contours->nconts == 0) return {};
    std::unique_ptr<rcPolyMesh, PolyMeshFree> mesh(rcAllocPolyMesh());
    if (!mesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *mesh)) {
        return fail(ctx, tx, tz, "building polygons");
    }
    std::unique_ptr<rcPolyMeshDetail, DetailFree> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *mesh, *chf, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *detail)) {
        return fail(ctx, tx, tz, "building the detail mesh");
    }
    chf.reset();
    contours.reset();
    if (mesh->npolys == 0) return {};
    if (mesh->npolys > (1 << plan.polyBits)) {
        TileOutcome out;
        out.error = "Navigation tile " + std::to_string(tx) + ", " + std::to_string(tz) + " has " +
                    std::to_string(mesh->npolys) + " polygons, more than the tile grid allows; " +
                    "a smaller tile size is needed.";
        return out;
    }
    for (int i = 0; i < mesh->npolys; ++i) {
        mesh->areas[i] = 0;
        mesh->flags[i] = kWalkFlag;
    }

    dtNavMeshCreateParams params{};
    params.verts = mesh->verts;
    params.vertCount = mesh->nverts;
    params.polys = mesh->polys;
    params.polyAreas = mesh->areas;
    params.polyFlags = mesh->flags;
    params.polyCount = mesh->npolys;
    params.nvp = mesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    rcVcopy(params.bmin, mesh->bmin);
    rcVcopy(params.bmax, mesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        TileOutcome out;
        out.error = "Navigation tile " + std::to_string(tx) + ", " + std::to_string(tz) +
                    ": Detour rejected its " + std::to_string(mesh->nverts) +
                    " vertices (at most 65534 per tile; a smaller tile size is needed).";
        return out;
    }
    TileOutcome out;
    out.data.bytes.reset(data);
    out.data.size = size;
    out.polygons = mesh->npolys;
    return out;
}

NavTileLayout layoutOf(const NavBuildInput& input, const BuildPlan& plan) {
    NavTileLayout layout;
    const float tileWorld = static_cast<float>(plan.base.tileSize) * plan.base.cs;
    layout.params.orig[0] = plan.minX;
    layout.params.orig[1] = input.terrain.origin.y;
    layout.params.orig[2] = plan.minZ;
    layout.params.tileWidth = tileWorld;
    layout.params.tileHeight = tileWorld;
    layout.params.maxTiles = plan.tilesX * plan.tilesZ;
    layout.params.maxPolys = 1 << plan.polyBits;
    layout.tilesX = plan.tilesX;
    layout.tilesZ = plan.tilesZ;
    layout.cellSize = plan.base.cs;
    layout.cellHeight = plan.base.ch;
    // As buildTile hands them to dtCreateNavMeshData.
    layout.walkableHeight = input.settings.agentHeight;
    layout.walkableRadius = input.settings.agentRadius;
    layout.walkableClimb = input.settings.maxClimb;
    return layout;
}

}  // namespace

Result<NavTileLayout> navTileLayout(const NavBuildInput& input) {
    auto planned = planBuild(input);
    if (!planned) return planned.error();
    return layoutOf(input, *planned);
}

int usableCpuCount() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) == 0) {
        const int count = CPU_COUNT(&mask);
        if (count > 0) return count;
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

Result<NavTileSet> buildNavTiles(const NavBuildInput& input) {
    auto planned = planBuild(input);
    if (!planned) return planned.error();
    const BuildPlan& plan = *planned;

    std::vector<PreparedBox> boxes;
    boxes.reserve(input.obstacles.size() + input.unwalkableAreas.size());
    for (const NavBox& box : input.obstacles)
        boxes.push_back({shapeOfBox(box), true});
    for (const NavBox& box : input.unwalkableAreas)
        boxes.push_back({shapeOfBox(box), false});

    // Tiles are independent: workers take the next unbuilt tile until none is left. The result
    // does not depend on which thread built which tile.
    const int tileCount = plan.tilesX * plan.tilesZ;
    std::vector<TileOutcome> outcomes(static_cast<std::size_t>(tileCount));
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < tileCount; i = next++) {
            outcomes[static_cast<std::size_t>(i)] =
                buildTile(input, plan, boxes, i % plan.tilesX, i / plan.tilesX);
        }
    };
    // More workers than the CPUs the process may use only take turns on them.
    const int wanted = input.settings.threads > 0 ? input.settings.threads : usableCpuCount();
    const int threads = std::min(wanted, tileCount);
    if (threads <= 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        pool.reserve(static_cast<std::size_t>(threads));
        for (int i = 0; i < threads; ++i)
            pool.emplace_back(work);
        for (std::thread& t : pool)
            t.join();
    }

    NavTileSet set;
    set.params = layoutOf(input, plan).params;
    for (TileOutcome& outcome : outcomes) {
        if (!outcome.error.empty()) return makeError(std::move(outcome.error));
        if (outcome.data.size == 0) continue;
        set.polygons += outcome.polygons;
        set.tiles.push_back(std::move(outcome.data));
    }
    if (set.tiles.empty()) {
        return makeError(
            "Nothing on the navigation terrain is walkable: it is steeper than the max slope, "
            "covered by obstacles and unwalkable areas, or too narrow for the agent radius.");
    }
    return set;
}

}  // namespace tp
