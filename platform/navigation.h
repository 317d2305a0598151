// Navigation as the game sees it: a walkable mesh built from a level's terrain and static
// obstacles when the level loads, path queries on that mesh, and navigation agents (pursuing
// animals, companions) that walk along it. A backend decides how the mesh is built and searched.
//
// Units: positions, distances and sizes in metres (world units), times in seconds, speeds in
// metres per second, accelerations in metres per second squared, angles in degrees. +y is up.
//
// Ownership: one NavigationWorld object holds every piece of navigation state (mesh, query
// scratch space, agents); it keeps no references to the caller's data after a call returns.
// Agents are named by NavAgentId handles; a handle of a removed agent (or of another world, or a
// default-constructed one) is "stale": every call taking it is a safe no-op that returns the
// documented default (the first such call per world logs a warning).
//
// Threads: every call comes from the main thread. A backend may use worker threads inside
// build(), finished before build() returns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace tp {

// The terrain as a height grid. Sample (x, z), 0 <= x < width and 0 <= z < depth, lies at
// origin + (x * spacing, heights[z * width + x], z * spacing): rows run along +x and are stored
// one after another along +z. The walkable surface is the grid's two triangles per cell.
struct NavTerrain {
    int width = 0;               // samples along +x, at least 2
    int depth = 0;               // samples along +z, at least 2
    float spacing = 1;           // metres between neighbouring samples, > 0
    Vec3 origin{0, 0, 0};        // world position of sample (0, 0) with height 0
    std::vector<float> heights;  // width * depth finite values, metres above origin.y
};

// An oriented box: a tree trunk, a rock, a volume of deep water.
struct NavBox {
    Vec3 center{0, 0, 0};       // world position of the box centre
    Vec3 halfExtents{0, 0, 0};  // half sizes along the box's own axes, each >= 0
    Quat rotation{1, 0, 0, 0};  // box axes in the world; identity = axis-aligned
};

// How the mesh is made. The agent sizes here are those the mesh is cut for: every walkable
// point keeps at least agentRadius (rounded up to whole cells) of clearance from walls,
// obstacles, unwalkable areas and the terrain edge, and has agentHeight of head room. Agents of
// other sizes walk the same mesh.
struct NavBuildSettings {
    float agentRadius = 0.5f;      // >= 0
    float agentHeight = 2.0f;      // at least 3 * cellHeight
    float maxClimb = 0.5f;         // highest step an agent walks up or down, >= 0
    float maxSlopeDegrees = 45.f;  // steepest walkable ground, in (0, 90)
    // Voxel size of the build: smaller is more exact and slower (cost grows like 1/cellSize^2).
    float cellSize = 0.3f;    // metres along x and z, > 0
    float cellHeight = 0.1f;  // metres along y, > 0
    // Side of one square tile in metres; the tiles are built in parallel. 0 = one tile.
    float tileSize = 32.f;
    // Worker threads for the build; 0 = one per CPU the process may run on (its affinity).
    int threads = 0;
};

// Everything a level's mesh is made from. Obstacles are solid: agents walk around them, never
// through or on top of them. Unwalkable areas are not solid: the ground inside them (deep water)
// is simply taken out of the mesh.
struct NavBuildInput {
    NavTerrain terrain;
    std::vector<NavBox> obstacles;
    std::vector<NavBox> unwalkableAreas;
    NavBuildSettings settings;
};

// Outcome of a build or cache call: ok, or a complete sentence saying what went wrong.
struct [[nodiscard]] NavStatus {
    bool ok = true;
    std::string error;
    explicit operator bool() const { return ok; }
};

struct NavMeshStats {
    int tiles = 0;     // tiles holding at least one polygon
    int polygons = 0;  // walkable polygons over all tiles
    bool fromCache = false;
    double buildMilliseconds = 0;  // wall-clock time of the last build or cache load
};

// A path as a list of corners: the first is the start point on the mesh, the last the end
// point, and the straight segments between them stay on the mesh. No corners = no path.
struct NavPath {
    std::vector<Vec3> corners;
    // True when the path ends at the target's point on the mesh; false for a partial path, which
    // ends at the reachable point nearest the target (the target lies on ground that cannot be
    // reached from the start, or too far away for one search).
    bool complete = false;

    float length() const {
        float sum = 0;
        for (std::size_t i = 1; i < corners.size(); ++i)
            sum += glm::distance(corners[i - 1], corners[i]);
        return sum;
    }
};

// The path an agent currently follows.
enum class NavPathState {
    None,      // no destination, or no path to it
    Partial,   // heading for the reachable point nearest an unreachable destination
    Complete,  // heading for the destination's point on the mesh
};

// Handle of an agent. Zero generation never names an agent.
struct NavAgentId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool operator==(const NavAgentId&) const = default;
};

// How an agent moves. Values out of range (negative, not finite) are logged once and replaced by
// these defaults.
struct AgentDesc {
    float radius = 0.5f;         // metres; two agents keep the sum of their radii apart
    float height = 2.0f;         // metres; agents further apart vertically do not interact
    float speed = 3.5f;          // top speed, m/s
    float acceleration = 8.f;    // m/s^2, for speeding up, braking and turning the velocity
    float angularSpeed = 120.f;  // deg/s; how fast the reported rotation turns to face the motion
    // Metres; the agent halts this far (along its path) before its destination, so that its
    // remaining distance then reads at most this.
    float stoppingDistance = 0.f;
};

class NavigationWorld {
  public:
    virtual ~NavigationWorld() = default;

    // ---- The mesh ----

    // Builds the mesh from the input, replacing any previous mesh. On failure (bad input data,
    // nothing walkable at all) the world has no mesh and the status says why. Every agent is
    // placed again at its position on the new mesh, and loses its path. Cost for a 256 x 256 m
    // terrain with 300 obstacles at the default settings: about half a second of CPU time,
    // spread over the build threads (about 40 ms on 15 threads); grows with area / cellSize^2.
    // Allocates a few megabytes for the mesh.
    virtual NavStatus build(const NavBuildInput& input) = 0;
    virtual bool hasMesh() const = 0;
    virtual NavMeshStats meshStats() const = 0;

    // Writes the current mesh with a key of the input it was built from. Fails when there is no
    // mesh or the file cannot be written.
    virtual NavStatus saveCache(const std::filesystem::path& file) const = 0;
    // Replaces the mesh with the one in the file, as build(input) would, but only when the file
    // was saved from a mesh built from exactly this input (terrain, obstacles, areas, settings)
    // by a compatible backend; otherwise (missing, stale or damaged file) fails and leaves the
    // world unchanged. Cost: reading the file, a few milliseconds.
    virtual NavStatus loadCache(const std::filesystem::path& file, const NavBuildInput& input) = 0;

    // ---- Queries (cost: microseconds to a few milliseconds for a path across the level) ----

    // The point on the mesh nearest `position` if it lies within position +- halfExtents, else
    // nullopt. Mesh heights follow the terrain to within about 2 * cellHeight + cellSize * the
    // slope's tangent (the voxels round the ground up).
    virtual std::optional<Vec3> nearestPoint(const Vec3& position,
                                             const Vec3& halfExtents) const = 0;
    // Path from the mesh point nearest `from` to the mesh point nearest `to`, each searched within
    // queryExtents(). Empty when `from` has no mesh nearby, or `to` has none either.
    virtual NavPath findPath(const Vec3& from, const Vec3& to) const = 0;
    // Length of the complete path from `from` to `to`; nullopt when there is no complete path.
    virtual std::optional<float> pathDistance(const Vec3& from, const Vec3& to) const = 0;
    // Half sizes of the box in which path ends, agent positions and destinations look for the
    // mesh. Default (5, 10, 5).
    virtual void setQueryExtents(const Vec3& halfExtents) = 0;
    virtual Vec3 queryExtents() const = 0;

    // ---- Agents ----

    // Creates an enabled, not stopped agent at the mesh point nearest `position`, with no path
    // and updateUpAxis on. With no mesh nearby the agent exists but stays off the mesh
    // (isOnMesh false) and does not move until warped onto it.
    virtual NavAgentId createAgent(const AgentDesc& desc, const Vec3& position) = 0;
    virtual void removeAgent(NavAgentId agent) = 0;
    // False for stale handles.
    virtual bool isAlive(NavAgentId agent) const = 0;
    virtual AgentDesc agentDesc(NavAgentId agent) const = 0;  // stale: AgentDesc{}
    virtual void setAgentDesc(NavAgentId agent, const AgentDesc& desc) = 0;

    // Sets where the agent walks to and plans the path at once, so remainingDistance and
    // pathState are up to date when this returns. A destination off the mesh is replaced by the
    // mesh point nearest it (within queryExtents()); an unreachable one by the reachable point
    // nearest it (pathState Partial). Calling this every frame with a moving target is cheap: the
    // path is stretched along the surface and re-planned in update() once the target has moved
    // 2 m or a fifth of the way from where the path was planned. Returns false (and keeps the
    // previous path) when the agent is stale, disabled or off the mesh, or no mesh point lies near
    // the destination.
    virtual bool setDestination(NavAgentId agent, const Vec3& destination) = 0;
    // Drops the path; the agent brakes and stands.
    virtual void resetPath(NavAgentId agent) = 0;
    // The point the agent is heading for (the destination's mesh point, or the end of a partial
    // path); the agent's position when it has no path or is stale.
    virtual Vec3 steeringTarget(NavAgentId agent) const = 0;
    virtual NavPathState pathState(NavAgentId agent) const = 0;  // stale: None
    // Length of the rest of the path from the agent's position to its end (for a partial path,
    // the reachable point nearest the destination), whether or not the agent is stopped;
    // infinity while it has no path, is disabled, or is stale. Cost: one straight path along the
    // corridor, a few microseconds, cached until the agent or its path changes.
    virtual float remainingDistance(NavAgentId agent) const = 0;
    virtual float stoppingDistance(NavAgentId agent) const = 0;  // stale: 0
    virtual void setStoppingDistance(NavAgentId agent, float metres) = 0;
    // A stopped agent keeps its path (and its remaining distance follows the destination) but
    // does not move at all, not even when others push; it starts again where it stands.
    virtual void setStopped(NavAgentId agent, bool stopped) = 0;
    virtual bool isStopped(NavAgentId agent) const = 0;  // stale: false
    // A disabled agent drops its path, stands still and ignores destinations. Enabling it again
    // puts it on the mesh where it stands; warp it first to move it.
    virtual void setEnabled(NavAgentId agent, bool enabled) = 0;
    virtual bool isEnabled(NavAgentId agent) const = 0;  // stale: false
    // With updateUpAxis on, agentRotation tilts the agent's up axis to the ground under it; with
    // it off the rotation is about +y only (the game's own ground alignment tilts the body).
    virtual void setUpdateUpAxis(NavAgentId agent, bool update) = 0;
    virtual bool updateUpAxis(NavAgentId agent) const = 0;  // stale: false
    virtual bool isOnMesh(NavAgentId agent) const = 0;      // stale: false

    // On the mesh (or where it was created, while off it); stale: (0, 0, 0).
    virtual Vec3 agentPosition(NavAgentId agent) const = 0;
    // How far the agent moved in the last update(), per second; stale: (0, 0, 0).
    virtual Vec3 agentVelocity(NavAgentId agent) const = 0;
    // Facing (+z forward at yaw 0) turned toward the motion at angularSpeed; stale: identity.
    virtual Quat agentRotation(NavAgentId agent) const = 0;
    // Moves the agent at once to the mesh point nearest `position` and zeroes its velocity; a
    // destination it had is planned again from there. Returns false (agent unchanged) when no
    // mesh lies near `position` or the agent is stale.
    virtual bool warp(NavAgentId agent, const Vec3& position) = 0;

    // Advances every enabled agent by dt seconds (one frame; long frames are split into steps of
    // at most 1/20 s, and a frame over 0.5 s counts as 0.5 s). dt <= 0 does nothing. Cost: about
    // 6 microseconds per moving agent (steering, avoidance of the nearest six others, moving
    // along the surface), plus at most 16 deferred re-plans per call.
    virtual void update(float dt) = 0;

    static constexpr float kNoPath = std::numeric_limits<float>::infinity();
};

}  // namespace tp
