/*
 * Turns level geometry or a cache file into a Detour mesh, answers path queries on it and walks
 * agents over it. build() and loadCache() both end in adopt(), which swaps in a finished mesh and
 * query and then snaps the agents onto it again. Agents live in reusable slots and are reached
 * through handles whose generation must match the slot's. update() runs the deferred re-plans,
 * then splits the frame into short steps: steer, avoid neighbours, move, push overlaps apart. The
 * query and its scratch buffers are shared by path queries and agents, so a result left in a
 * buffer lasts only until the next query.
 */
#include "backends/detour_navigation/detour_navigation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "backends/detour_navigation/nav_input_check.h"
#include "backends/detour_navigation/nav_input_key.h"
#include "backends/detour_navigation/navmesh_cache.h"
#include "backends/detour_navigation/reachable_path.h"
#include "backends/detour_navigation/recast_tile_builder.h"
#include "engine/log.h"
#include "engine/trace.h"

namespace tp {

namespace {

// One simulation step covers at most this long: steering toward a corner over longer steps
// would swing wide of it.
constexpr float kMaxStep = 1.f / 20.f;
// A stall longer than this (a breakpoint, a loading hitch) advances the agents only this far
// instead of teleporting them.
constexpr float kMaxFrame = 0.5f;
// Separation starts when two agents are closer than their radii plus this many own radii.
constexpr float kSeparationGap = 1.f;
// The averaged separation push is at most 1 long, so this lets separation add at most half of the
// agent's top speed to its desired velocity.
constexpr float kSeparationWeight = 0.5f;
// Pushing one pair apart can press an agent into a third one; the second pass works on the
// positions the first one left.
constexpr int kOverlapIterations = 2;
// Size of the grid result arrays. The agent finds itself in the grid too, so that leaves room for
// 31 others when its own id is among the results.
constexpr int kMaxNeighbours = 32;
// Local avoidance looks at the nearest few agents within this many own radii.
constexpr float kAvoidanceRange = 12.f;
// Also the circle capacity given to the avoidance query in the constructor, so the loop that adds
// circles must stop at the same number.
constexpr std::size_t kAvoidanceNeighbours = 6;

// The steady clock does not jump when the system time is changed. Its zero point is arbitrary, so
// only the difference of two readings means anything.
double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Callers' positions and extents pass through this before they reach Detour or an agent, because a
// NaN would spread through every later distance and comparison.
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vec3 toVec(const float* p) {
    return {p[0], p[1], p[2]};
}

// A direction that differs from agent to agent, for separating two agents on the same spot.
Vec3 spreadDirection(std::size_t index) {
    // Index 0 gives (1, 0, 0) and index 1 points about 137.5 degrees further round, so
    // neighbouring indices never get nearly equal directions.
    const float angle = static_cast<float>(index) * 2.3999632f;  // the golden angle
    return {std::cos(angle), 0, std::sin(angle)};
}

}  // namespace

// The scratch buffers get their full size once, here, and their lengths are passed on as
// capacities. A corner takes three floats, so 2048 polygons plus two end points need 3 * 2050 =
// 6150.
DetourNavigation::DetourNavigation()
    : avoidance_(dtAllocObstacleAvoidanceQuery()),
      pathScratch_(kMaxQueryPath),
      pointScratch_(3 * (kMaxQueryPath + 2)) {
    // DetourCrowd's default avoidance settings with a shallower search (three refinements of
    // seven directions on two rings instead of five): about 45 samples per agent with others
    // nearby, and still enough to walk round one that stands in the way.
    avoidance_->init(static_cast<int>(kAvoidanceNeighbours), 1);
    avoidanceParams_.velBias = 0.4f;
    avoidanceParams_.weightDesVel = 2.0f;
    avoidanceParams_.weightCurVel = 0.75f;
    avoidanceParams_.weightSide = 0.75f;
    avoidanceParams_.weightToi = 2.5f;
    // Seconds ahead within which a collision counts against a sampled velocity.
    avoidanceParams_.horizTime = 2.5f;
    avoidanceParams_.gridSize = 33;
    // One refinement tests its centre plus 7 directions on 2 rings, 15 samples; at a depth of 3
    // that makes the 45 mentioned above.
    avoidanceParams_.adaptiveDivs = 7;
    avoidanceParams_.adaptiveRings = 2;
    avoidanceParams_.adaptiveDepth = 3;
}

DetourNavigation::~DetourNavigation() = default;

// Bundles what an agent needs for working on the mesh. The query pointer is null while there is no
// mesh, which agents have to check. The context borrows from this object, so take a new one after
// the mesh is swapped or cleared. The scratch buffers are written even through const methods, so
// two threads must not query one world at the same time.
NavQueryContext DetourNavigation::context() const {
    NavQueryContext ctx;
    ctx.query = query_.get();
    ctx.filter = &filter_;
    ctx.extents = extents_;
    ctx.pathScratch = &pathScratch_;
    ctx.pointScratch = &pointScratch_;
    return ctx;
}

// ---- The mesh ----

NavStatus DetourNavigation::build(const NavBuildInput& input) {
    // Taken before the input check, so the reported build time covers checking, building and
    // adopting.
    const double start = nowMs();
    if (auto checked = checkNavInput(input); !checked) {
        // A failed build leaves no mesh at all, rather than one that no longer matches the level.
        // loadCache() differs: when it fails, the mesh in use stays.
        clearMesh();
        return {false, checked.error().message};
    }
    auto tiles = buildNavTiles(input);
    if (!tiles) {
        clearMesh();
        return {false, tiles.error().message};
    }
    NavStatus status = adopt(std::move(*tiles), navInputKey(input), false, start);
    // adopt() leaves the previous mesh in place when it fails, so it has to be dropped here.
    if (!status) clearMesh();
    return status;
}

NavStatus DetourNavigation::saveCache(const std::filesystem::path& file) const {
    if (!mesh_) return {false, "There is no navigation mesh to save."};
    // The key of the input the mesh was made from goes into the file with it; loadCache() computes
    // the key of its own input and hands that to the reader.
    if (auto written = writeNavCache(file, inputKey_, *mesh_); !written) {
        return {false, written.error().message};
    }
    return {};
}

NavStatus DetourNavigation::loadCache(const std::filesystem::path& file,
                                      const NavBuildInput& input) {
    const double start = nowMs();
    if (auto checked = checkNavInput(input); !checked) return {false, checked.error().message};
    // The layout is derived from the input and given to the reader, so what the file contains can
    // be held against what this input calls for.
    auto layout = navTileLayout(input);
    if (!layout) return {false, layout.error().message};
    auto tiles = readNavCache(file, navInputKey(input), *layout);
    if (!tiles) return {false, tiles.error().message};
    return adopt(std::move(*tiles), navInputKey(input), true, start);
}

// Assembles the new mesh and query in local variables and touches the members only once nothing
// can fail any more. An early return therefore leaves the current mesh, its query and the agents
// as they were.
NavStatus DetourNavigation::adopt(NavTileSet tiles, std::uint64_t key, bool fromCache,
                                  double startMs) {
    std::unique_ptr<dtNavMesh, MeshFree> mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&tiles.params))) {
        return {false, "Detour could not set up a navigation mesh of " +
                           std::to_string(tiles.params.maxTiles) + " tiles."};
    }
    for (NavTileData& tile : tiles.tiles) {
        // With DT_TILE_FREE_DATA the mesh owns the bytes once the tile is in; on failure they
        // stay ours and are freed with `tiles`.
        if (dtStatusFailed(
                mesh->addTile(tile.bytes.get(), tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            return {false, "Detour refused a navigation tile (damaged or from another version)."};
        }
        // The mesh now frees these bytes itself; without the release they would be freed a second
        // time along with `tiles`.
        tile.bytes.release();
    }
    std::unique_ptr<dtNavMeshQuery, QueryFree> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), kMaxSearchNodes))) {
        return {false, "Detour could not set up navigation queries."};
    }
    // The old query points into the old mesh, so it has to go before the assignment below destroys
    // that mesh.
    query_.reset();
    mesh_ = std::move(mesh);
    query_ = std::move(query);
    inputKey_ = key;
    stats_ = NavMeshStats{};
    stats_.tiles = static_cast<int>(tiles.tiles.size());
    stats_.polygons = tiles.polygons;
    stats_.fromCache = fromCache;
    stats_.buildMilliseconds = nowMs() - startMs;
    // Agents' corridors hold polygon references of the old mesh, which mean nothing in the new
    // one. This must follow the assignment of query_, since the agents are snapped through it.
    // They lose their paths and destinations and need new ones from the caller.
    placeAgentsAgain();

    // Only what the input decides reaches the trace: build time and cache use differ from run
    // to run and are read from meshStats() instead, so traces stay comparable byte for byte.
    trace().emit("navmesh_ready", {{"tiles", stats_.tiles}, {"polygons", stats_.polygons}});
    return {};
}

// The query goes before the mesh it points into. Placing the agents with no query then marks them
// as off the mesh and drops their paths, while they keep their positions.
void DetourNavigation::clearMesh() {
    query_.reset();
    mesh_.reset();
    stats_ = NavMeshStats{};
    inputKey_ = 0;
    placeAgentsAgain();
}

void DetourNavigation::placeAgentsAgain() {
    const NavQueryContext ctx = context();
    for (Slot& slot : slots_) {
        if (slot.agent) slot.agent->place(ctx, slot.agent->position());
    }
}

// ---- Queries ----

std::optional<Vec3> DetourNavigation::nearestPoint(const Vec3& position,
                                                   const Vec3& halfExtents) const {
    if (!query_ || !finite(position) || !finite(halfExtents)) return std::nullopt;
    // A negative half extent counts by its size, so (-1, 2, -1) searches the same box as (1, 2,
    // 1).
    const Vec3 extents = glm::abs(halfExtents);
    dtPolyRef ref = 0;
    float nearest[3];
    // Finding no polygon in the box is not a failure to Detour: the status is success and the
    // reference is 0, so both are tested.
    if (dtStatusFailed(query_->findNearestPoly(glm::value_ptr(position), glm::value_ptr(extents),
                                               &filter_, &ref, nearest)) ||
        ref == 0) {
        return std::nullopt;
    }
    // Detour picks among the polygons overlapping the box, whose nearest point may lie outside
    // it; such a point is not within reach of the caller's box.
    const Vec3 point = toVec(nearest);
    // The small tolerance absorbs rounding: with a half extent of 1, a point 1.00005 away still
    // passes and one 1.001 away does not.
    if (glm::any(glm::greaterThan(glm::abs(point - position), extents + 1e-4f)))
        return std::nullopt;
    return point;
}

NavPath DetourNavigation::findPath(const Vec3& from, const Vec3& to) const {
    NavPath result;
    if (!query_ || !finite(from) || !finite(to)) return result;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    // The status is not needed here: when nothing is found the reference stays 0, and the start
    // and end points are read only after both references are known to be set.
    query_->findNearestPoly(glm::value_ptr(from), glm::value_ptr(extents_), &filter_, &startRef,
                            start);
    query_->findNearestPoly(glm::value_ptr(to), glm::value_ptr(extents_), &filter_, &endRef, end);
    if (startRef == 0 || endRef == 0) return result;

    // Leaves the polygons of the path in pathScratch_. When the target cannot be reached,
    // found.end is the point the path leads to instead, and found.complete is false.
    const ReachablePath found = findReachablePath(*query_, filter_, startRef, toVec(start), endRef,
                                                  toVec(end), pathScratch_.data(), kMaxQueryPath);
    if (found.count == 0) return result;
    result.complete = found.complete;
    int points = 0;
    // Pulls the polygon path tight into corner points. It aims at found.end rather than at the
    // requested end, because the last polygon of a partial path need not contain the latter. The
    // capacity counts points, not floats, hence the division by 3.
    query_->findStraightPath(start, glm::value_ptr(found.end), pathScratch_.data(), found.count,
                             pointScratch_.data(), nullptr, nullptr, &points,
                             static_cast<int>(pointScratch_.size() / 3));
    result.corners.reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i)
        result.corners.push_back(toVec(&pointScratch_[static_cast<std::size_t>(i) * 3]));
    return result;
}

// A partial path ends somewhere other than `to`, so its length would pass for a distance it is
// not; such a target gives no value.
std::optional<float> DetourNavigation::pathDistance(const Vec3& from, const Vec3& to) const {
    const NavPath path = findPath(from, to);
    if (!path.complete || path.corners.empty()) return std::nullopt;
    return path.length();
}

void DetourNavigation::setQueryExtents(const Vec3& halfExtents) {
    // Zero is refused as well as negative values, since a flat box would find hardly anything. The
    // extents apply to findPath() and to snapping agents and destinations; nearestPoint() takes
    // its own.
    if (!finite(halfExtents) || halfExtents.x <= 0 || halfExtents.y <= 0 || halfExtents.z <= 0) {
        if (!badExtentsLogged_) {
            logWarning(
                "Navigation query extents must be positive numbers; keeping the previous ones.");
            badExtentsLogged_ = true;
        }
        return;
    }
    extents_ = halfExtents;
}

// ---- Agents ----

NavAgent* DetourNavigation::find(NavAgentId id) const {
    // The slot must exist, be occupied and carry the handle's generation. If slot 3 is freed and
    // filled again, its generation goes from 1 to 2, so an old handle {3, 1} does not reach the
    // new agent. Callers must handle the null result.
    if (id.slot < slots_.size()) {
        const Slot& slot = slots_[id.slot];
        if (slot.agent && slot.generation == id.generation) return slot.agent.get();
    }
    if (!staleLogged_) {
        logWarning(
            "A navigation agent handle that names no agent (removed, or never created) was "
            "used; such calls are ignored.");
        staleLogged_ = true;
    }
    return nullptr;
}

AgentDesc DetourNavigation::sanitized(const AgentDesc& desc) {
    const AgentDesc defaults;
    AgentDesc out = desc;
    bool bad = false;
    // Replaces NaN, infinite and negative values, and zero where `positive` is set. Speed, turning
    // speed and stopping distance may be zero; an acceleration of zero would keep NavAgent::move()
    // from ever changing the velocity.
    auto fix = [&](float& value, float fallback, bool positive) {
        if (!std::isfinite(value) || value < 0 || (positive && value == 0)) {
            value = fallback;
            bad = true;
        }
    };
    fix(out.radius, defaults.radius, true);
    fix(out.height, defaults.height, true);
    fix(out.speed, defaults.speed, false);
    fix(out.acceleration, defaults.acceleration, true);
    fix(out.angularSpeed, defaults.angularSpeed, false);
    fix(out.stoppingDistance, defaults.stoppingDistance, false);
    if (bad && !badAgentValueLogged_) {
        logWarning(
            "A navigation agent setting was negative or not a number; the default was used.");
        badAgentValueLogged_ = true;
    }
    return out;
}

NavAgentId DetourNavigation::createAgent(const AgentDesc& desc, const Vec3& position) {
    std::uint32_t index;
    // The slot freed last is used first. Its generation was already raised on removal, so it needs
    // no change here.
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // Taken only after the vector may have grown, since growing moves the slots and would leave an
    // earlier reference dangling.
    Slot& slot = slots_[index];
    slot.agent = std::make_unique<NavAgent>(sanitized(desc), finite(position) ? position : Vec3(0));
    // The constructor does not touch the mesh; this snaps the agent onto it. With no polygon
    // within the query extents the agent is created all the same, stays at its position and counts
    // as off the mesh.
    slot.agent->place(context(), slot.agent->position());
    return {index, slot.generation};
}

void DetourNavigation::removeAgent(NavAgentId id) {
    if (find(id) == nullptr) return;
    Slot& slot = slots_[id.slot];
    // present_ and the work queues may still hold this pointer. They are refilled at the start of
    // the next update before anything reads them, and must not be read outside it.
    slot.agent.reset();
    // Generation 0 never names an agent, so skip it when the counter wraps.
    if (++slot.generation == 0) slot.generation = 1;
    freeSlots_.push_back(id.slot);
}

bool DetourNavigation::isAlive(NavAgentId id) const {
    // Does not go through find(), so asking about a removed agent is an ordinary question and logs
    // no warning.
    return id.slot < slots_.size() && slots_[id.slot].agent &&
           slots_[id.slot].generation == id.generation;
}

AgentDesc DetourNavigation::agentDesc(NavAgentId id) const {
    const NavAgent* agent = find(id);
    return agent ? agent->desc() : AgentDesc{};
}

void DetourNavigation::setAgentDesc(NavAgentId id, const AgentDesc& desc) {
    if (NavAgent* agent = find(id)) agent->setDesc(sanitized(desc));
}

bool DetourNavigation::setDestination(NavAgentId id, const Vec3& destination) {
    NavAgent* agent = find(id);
    if (agent == nullptr) return false;
    if (!finite(destination)) {
        if (!badDestinationLogged_) {
            logWarning("A navigation destination was not a number; it was ignored.");
            badDestinationLogged_ = true;
        }
        return false;
    }
    // Also false when the agent is disabled or off the mesh, or when no polygon lies near the
    // destination. True does not promise a complete path: the agent may be heading for the nearest
    // reachable point.
    return agent->setDestination(context(), destination);
}

void DetourNavigation::resetPath(NavAgentId id) {
    if (NavAgent* agent = find(id)) agent->resetPath();
}

Vec3 DetourNavigation::steeringTarget(NavAgentId id) const {
    const NavAgent* agent = find(id);
    // An agent without a path answers with its own position; the origin stands for a handle that
    // names no agent.
    return agent ? agent->steeringTarget() : Vec3(0);
}

NavPathState DetourNavigation::pathState(NavAgentId id) const {
    const NavAgent* agent = find(id);
    return agent ? agent->pathState() : NavPathState::None;
}

float DetourNavigation::remainingDistance(NavAgentId id) const {
    const NavAgent* agent = find(id);
    return agent ? agent->remainingDistance(context()) : kNoPath;
}

float DetourNavigation::stoppingDistance(NavAgentId id) const {
    const NavAgent* agent = find(id);
    return agent ? agent->desc().stoppingDistance : 0.f;
}

void DetourNavigation::setStoppingDistance(NavAgentId id, float metres) {
    NavAgent* agent = find(id);
    if (agent == nullptr) return;
    // Changes a copy and sends it through sanitized(), so a negative or NaN distance becomes the
    // default one instead of being ignored.
    AgentDesc desc = agent->desc();
    desc.stoppingDistance = metres;
    agent->setDesc(sanitized(desc));
}

void DetourNavigation::setStopped(NavAgentId id, bool stopped) {
    if (NavAgent* agent = find(id)) agent->setStopped(stopped);
}

bool DetourNavigation::isStopped(NavAgentId id) const {
    const NavAgent* agent = find(id);
    return agent && agent->stopped();
}

void DetourNavigation::setEnabled(NavAgentId id, bool enabled) {
    // Needs the context because enabling an agent snaps it onto the mesh again, as it may have
    // changed meanwhile. Disabling drops the path, so an agent enabled later has no destination.
    if (NavAgent* agent = find(id)) agent->setEnabled(context(), enabled);
}

bool DetourNavigation::isEnabled(NavAgentId id) const {
    const NavAgent* agent = find(id);
    return agent && agent->enabled();
}

void DetourNavigation::setUpdateUpAxis(NavAgentId id, bool update) {
    if (NavAgent* agent = find(id)) agent->setUpdateUpAxis(update);
}

bool DetourNavigation::updateUpAxis(NavAgentId id) const {
    const NavAgent* agent = find(id);
    return agent && agent->updateUpAxis();
}

bool DetourNavigation::isOnMesh(NavAgentId id) const {
    const NavAgent* agent = find(id);
    return agent && agent->onMesh();
}

Vec3 DetourNavigation::agentPosition(NavAgentId id) const {
    const NavAgent* agent = find(id);
    return agent ? agent->position() : Vec3(0);
}

Vec3 DetourNavigation::agentVelocity(NavAgentId id) const {
    const NavAgent* agent = find(id);
    return agent ? agent->velocity() : Vec3(0);
}

Quat DetourNavigation::agentRotation(NavAgentId id) const {
    const NavAgent* agent = find(id);
    return agent ? agent->rotation() : Quat(1, 0, 0, 0);
}

bool DetourNavigation::warp(NavAgentId id, const Vec3& position) {
    NavAgent* agent = find(id);
    // On false the agent stays where it was with its path intact. After a successful warp an
    // enabled agent that had a path plans again to the same destination.
    if (agent == nullptr || !finite(position)) return false;
    return agent->warp(context(), position);
}

// ---- Simulation ----

void DetourNavigation::update(float dt) {
    // Written as !(dt > 0) because every comparison with NaN is false, so this form catches NaN
    // too. A step of exactly zero is skipped without a warning.
    if (!(dt > 0) || !std::isfinite(dt)) {
        if (dt != 0 && !badStepLogged_) {
            logWarning(
                "The navigation update was given a negative or non-number time step; it was "
                "skipped.");
            badStepLogged_ = true;
        }
        return;
    }
    if (!query_) return;
    dt = std::min(dt, kMaxFrame);
    const NavQueryContext ctx = context();
    // Comes before the steps, so that the first one already steers along the new corridors.
    runDeferredWork();

    // Rebuilt on each update, as agents may have been created, removed or disabled since. The
    // order stays fixed during the update: grid ids, stepStart_ and pushes_ all index into it.
    present_.clear();
    for (Slot& slot : slots_) {
        if (!slot.agent) continue;
        if (slot.agent->present()) {
            present_.push_back(slot.agent.get());
        } else {
            // Agents that sit out this update would otherwise go on reporting the velocity of
            // their last one.
            slot.agent->setReportedVelocity(Vec3(0));
        }
    }
    stepStart_.clear();
    for (const NavAgent* agent : present_)
        stepStart_.push_back(agent->position());

    // A dt of 0.12 gives 2.4, hence 3 steps of 0.04. The small subtraction keeps a dt of 0.05 at
    // one step when the division rounds to just above 1, and the max covers a tiny dt for which
    // the ceiling would be 0.
    const int steps = std::max(1, static_cast<int>(std::ceil(dt / kMaxStep - 1e-4f)));
    const float step = dt / static_cast<float>(steps);
    for (int s = 0; s < steps; ++s) {
        // All agents steer before any avoids or moves, so avoidance sees everyone's velocity for
        // this step. steer() can itself shift an agent onto its end point, which is why the grid
        // is filled after it.
        for (NavAgent* agent : present_)
            agent->steer(ctx, step);
        fillGrid();
        steerAroundNeighbours();
        for (NavAgent* agent : present_)
            agent->move(ctx, step);
        // The agents have moved, and overlaps must be looked up at their new positions.
        fillGrid();
        resolveOverlaps();
    }
    for (std::size_t i = 0; i < present_.size(); ++i) {
        // Measured from the distance really covered, so sliding along walls and being pushed by
        // others show in it. dt is the capped value here, the time that was in fact simulated.
        present_[i]->setReportedVelocity((present_[i]->position() - stepStart_[i]) / dt);
    }
}

void DetourNavigation::runDeferredWork() {
    // Re-plans of drifted destinations, longest-waiting first; the rest wait for the next update
    // and keep following their stretched corridors meanwhile.
    std::vector<NavAgent*>& waiting = replanQueue_;
    std::vector<NavAgent*>& tidy = tidyQueue_;
    waiting.clear();
    tidy.clear();
    for (Slot& slot : slots_) {
        if (!slot.agent) continue;
        if (slot.agent->wantsReplan()) waiting.push_back(slot.agent.get());
        if (slot.agent->wantsTopologyPass()) tidy.push_back(slot.agent.get());
    }
    const NavQueryContext ctx = context();
    const auto replans = std::min<std::size_t>(waiting.size(), kReplansPerUpdate);
    // Only the first `replans` entries need to be in order. With 40 agents waiting, the 16 that
    // waited longest are planned now; replan() sets their wait back to zero while the others'
    // keeps growing, so their turn comes.
    std::partial_sort(
        waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(replans), waiting.end(),
        [](const NavAgent* a, const NavAgent* b) { return a->replanWait() > b->replanWait(); });
    for (std::size_t i = 0; i < replans; ++i)
        waiting[i]->replan(ctx);
    for (std::size_t i = 0; i < tidy.size() && i < kTopologyPassesPerUpdate; ++i)
        tidy[i]->optimizeTopology(ctx);
}

void DetourNavigation::fillGrid() {
    // Has to be known before the cell size is chosen; the neighbour searches then use it to widen
    // their boxes.
    gridMaxRadius_ = 0;
    for (const NavAgent* agent : present_)
        gridMaxRadius_ = std::max(gridMaxRadius_, agent->desc().radius);
    // Cells at least four radii wide keep every agent's box within four cells of the pool, and
    // an avoidance query within a few dozen cells.
    const float cell = std::max(4.f, 4.f * gridMaxRadius_);
    // A box is two radii wide, at most half a cell, so it touches at most two cells along each
    // axis and takes up to four entries. Ten agents get a pool of 56.
    const int pool = static_cast<int>(present_.size()) * 4 + 16;
    // Pool and cell size are fixed when a grid is set up, so a change needs a new one. The pool
    // never shrinks, which avoids new grids when the number of agents goes up and down.
    if (!grid_ || pool > gridPool_ || cell != gridCell_) {
        grid_.reset(dtAllocProximityGrid());
        gridPool_ = std::max(pool, gridPool_);
        gridCell_ = cell;
        grid_->init(gridPool_, gridCell_);
    }
    grid_->clear();
    // Grid ids are 16 bits wide, which limits how many agents can be entered.
    for (std::size_t i = 0; i < present_.size() && i < 0xffff; ++i) {
        const Vec3 p = present_[i]->position();
        const float r = present_[i]->desc().radius;
        // The grid is flat, over x and z. Height is left out, so those who query it must compare y
        // themselves.
        grid_->addItem(static_cast<unsigned short>(i), p.x - r, p.z - r, p.x + r, p.z + r);
    }
}

// Adjusts the desired velocity that steer() set, in two stages: a gentle push away from agents
// that are close, then a sampled velocity that avoids running into the nearest ones. Needs a grid
// filled from the current present_.
void DetourNavigation::steerAroundNeighbours() {
    unsigned short found[kMaxNeighbours];
    struct Neighbour {
        const NavAgent* agent;
        float distance;
    };
    std::vector<Neighbour> near;
    for (std::size_t i = 0; i < present_.size(); ++i) {
        NavAgent& agent = *present_[i];
        // Agents that are standing or have arrived are not steered here; when they are run into,
        // resolveOverlaps() shifts them.
        if (!agent.travelling()) continue;
        const Vec3 p = agent.position();
        const float r = agent.desc().radius;
        // The grid finds boxes, not centres, so the search is widened by the largest radius and
        // the exact distance is tested below. With a radius of 0.5 and a largest radius of 1 it
        // reaches 7, and then only agents within 6 count.
        const float reach = kAvoidanceRange * r + gridMaxRadius_;
        const int count = grid_->queryItems(p.x - reach, p.z - reach, p.x + reach, p.z + reach,
                                            found, kMaxNeighbours);
        near.clear();
        Vec3 push(0);
        int pushes = 0;
        for (int n = 0; n < count; ++n) {
            if (found[n] == i) continue;
            const NavAgent& other = *present_[found[n]];
            const Vec3 q = other.position();
            // Agents on different floors may share x and z. Two agents 2 high ignore each other
            // once their positions differ by more than 2 in height.
            if (std::abs(p.y - q.y) > 0.5f * (agent.desc().height + other.desc().height)) continue;
            const Vec3 away(p.x - q.x, 0, p.z - q.z);
            const float distance = glm::length(away);
            if (distance > kAvoidanceRange * r) continue;
            near.push_back({&other, distance});
            const float range = r + other.desc().radius + kSeparationGap * r;
            // Two agents on the same spot give no direction to divide out; they still count for
            // avoidance, and resolveOverlaps() parts them.
            if (distance >= range || distance < 1e-4f) continue;
            // The push falls from nearly 1 at contact of centres to 0 at the edge of the range, so
            // it sets in without a jerk. Two agents of radius 0.5 have a range of 1.5; at 0.75
            // apart t is 0.5 and the push 0.75.
            const float t = distance / range;
            push += away / distance * (1 - t * t);
            ++pushes;
        }
        if (near.empty()) continue;
        // Averaging keeps a crowd from adding up to a huge push. addDesired() also limits the sum
        // to the agent's top speed.
        if (pushes > 0)
            agent.addDesired(push / static_cast<float>(pushes) * agent.desc().speed *
                             kSeparationWeight);

        // Sample a velocity close to the desired one that does not run into the nearest others
        // within the next few seconds: this walks an agent round one that stands in its way.
        std::sort(near.begin(), near.end(),
                  [](const Neighbour& a, const Neighbour& b) { return a.distance < b.distance; });
        // The query is shared by all agents, so the circles of the previous one must go first.
        avoidance_->reset();
        for (std::size_t n = 0; n < near.size() && n < kAvoidanceNeighbours; ++n) {
            const NavAgent& other = *near[n].agent;
            const Vec3 q = other.position(), v = other.steeringVelocity(), dv = other.desired();
            avoidance_->addCircle(glm::value_ptr(q), other.desc().radius, glm::value_ptr(v),
                                  glm::value_ptr(dv));
        }
        const Vec3 v = agent.steeringVelocity(), dv = agent.desired();
        float chosen[3];
        avoidance_->sampleVelocityAdaptive(glm::value_ptr(p), r, agent.desc().speed,
                                           glm::value_ptr(v), glm::value_ptr(dv), chosen,
                                           &avoidanceParams_);
        // Replaces the steering and separation result; move() then approaches this velocity as
        // fast as the acceleration allows.
        agent.setDesired(toVec(chosen));
    }
}

void DetourNavigation::resolveOverlaps() {
    const NavQueryContext ctx = context();
    unsigned short neighbours[kMaxNeighbours];
    std::vector<Vec3>& offsets = pushes_;
    offsets.assign(present_.size(), Vec3(0));
    for (int iteration = 0; iteration < kOverlapIterations; ++iteration) {
        bool any = false;
        for (std::size_t i = 0; i < present_.size(); ++i) {
            // Clears the previous pass's offset, which would otherwise be applied again to an
            // agent that no longer overlaps anyone.
            offsets[i] = Vec3(0);
            const NavAgent& agent = *present_[i];
            if (!agent.movable()) continue;
            const Vec3 p = agent.position();
            const float r = agent.desc().radius;
            const float reach = r + gridMaxRadius_;
            const int count = grid_->queryItems(p.x - reach, p.z - reach, p.x + reach, p.z + reach,
                                                neighbours, kMaxNeighbours);
            float weight = 0;
            for (int n = 0; n < count; ++n) {
                if (neighbours[n] == i) continue;
                const NavAgent& other = *present_[neighbours[n]];
                const Vec3 q = other.position();
                if (std::abs(p.y - q.y) > 0.5f * (agent.desc().height + other.desc().height))
                    continue;
                Vec3 away(p.x - q.x, 0, p.z - q.z);
                const float distance = glm::length(away);
                const float overlap = r + other.desc().radius - distance;
                if (overlap <= 0) continue;
                // Agents on the same spot have no direction between them. Each takes one from its
                // own index, so the two move apart instead of together.
                const Vec3 direction = distance > 1e-4f ? away / distance : spreadDirection(i);
                // Two movable agents each give way by half; a stopped one does not give way.
                const float share = other.movable() ? 0.5f : 1.f;
                // Two movable agents of radius 0.5 that are 0.8 apart overlap by 0.2 and move 0.1
                // each; next to a stopped one, the movable agent takes the whole 0.2.
                offsets[i] += direction * overlap * share;
                weight += 1;
            }
            if (weight > 0) {
                // The mean of the corrections, so that an agent overlapping several others on one
                // side is not thrown clear by their sum.
                offsets[i] /= weight;
                any = true;
            }
        }
        if (!any) return;
        // Applied only after all offsets are known, so each is measured from the same positions.
        // push() moves along the mesh, so a wall can shorten a correction; the next pass measures
        // what is left.
        for (std::size_t i = 0; i < present_.size(); ++i) {
            if (offsets[i] != Vec3(0)) present_[i]->push(ctx, offsets[i]);
        }
    }
}

}  // namespace tp
