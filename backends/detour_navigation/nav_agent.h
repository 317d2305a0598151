// One navigation agent on a Detour mesh: where it stands, the corridor of polygons it follows to
// its destination, and how it steers, accelerates, brakes and turns along it.
//
// Agents are built on Detour's path corridor rather than on DetourCrowd. The crowd plans paths
// asynchronously through a queue with a fixed budget of 100 search iterations per update, shared
// by every agent: many pursuers re-targeting a moving wolf would wait several frames for a path,
// and remainingDistance (on which the pursuit decides to chase, by path distance) would be
// missing or wrong in between. It also has no stopping distance, no stopped-but-planning state
// and no enabled flag. Here a new destination is planned at once, a moving destination just
// stretches the corridor along the surface, and full re-plans of drifted destinations run in the
// world's update on a budget. Separation, local avoidance (Detour's dtObstacleAvoidanceQuery,
// the sampler the crowd itself uses) and overlap between agents are handled by the world.
#pragma once

#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <vector>

#include "platform/navigation.h"

namespace tp {

// What agent operations need from the world: the query, its filter, how far to look for the
// mesh, and scratch space shared by all agents (main thread only).
struct NavQueryContext {
    dtNavMeshQuery* query = nullptr;
    const dtQueryFilter* filter = nullptr;
    Vec3 extents{5, 10, 5};
    std::vector<dtPolyRef>* pathScratch = nullptr;  // maxPath entries
    std::vector<float>* pointScratch = nullptr;     // 3 * (maxPath + 2) floats
};

class NavAgent {
  public:
    // Longest corridor an agent keeps, in polygons. Longer paths are followed as partial ones.
    static constexpr int kMaxPath = 1024;

    NavAgent(const AgentDesc& desc, const Vec3& position);
    NavAgent(const NavAgent&) = delete;
    NavAgent& operator=(const NavAgent&) = delete;

    // Puts the agent on the mesh point nearest `position` (or off the mesh when none is near, or
    // there is no query) and drops its path. Used at creation and after the mesh changes.
    void place(const NavQueryContext& ctx, const Vec3& position);
    // Like place, but keeps the destination and plans it again; false when no mesh is near.
    bool warp(const NavQueryContext& ctx, const Vec3& position);
    bool setDestination(const NavQueryContext& ctx, const Vec3& destination);
    // Plans the path to the current destination from scratch.
    void replan(const NavQueryContext& ctx);
    void resetPath();

    const AgentDesc& desc() const { return desc_; }
    void setDesc(const AgentDesc& desc) { desc_ = desc; }
    bool enabled() const { return enabled_; }
    void setEnabled(const NavQueryContext& ctx, bool enabled);
    bool stopped() const { return stopped_; }
    void setStopped(bool stopped);
    bool updateUpAxis() const { return updateUpAxis_; }
    void setUpdateUpAxis(bool update) { updateUpAxis_ = update; }
    bool onMesh() const { return onMesh_; }
    NavPathState pathState() const { return state_; }

    // Whether steer() may move it and others may push it.
    bool movable() const { return enabled_ && onMesh_ && !stopped_; }
    // Whether it takes part in separation and overlap at all (stopped agents do, unmoved).
    bool present() const { return enabled_ && onMesh_; }
    // Moving along a path this step (not arrived, not braked to a stand).
    bool travelling() const { return travelling_; }

    Vec3 position() const { return position_; }
    Vec3 velocity() const { return reportedVelocity_; }
    void setReportedVelocity(const Vec3& v) { reportedVelocity_ = v; }
    Quat rotation() const;
    Vec3 steeringTarget() const;
    float remainingDistance(const NavQueryContext& ctx) const;

    // Re-planning wanted because the destination drifted; the world runs these on a budget.
    bool wantsReplan() const { return replanWanted_; }
    float replanWait() const { return replanWait_; }

    // One simulation step: desired velocity from the corridor (steer), separation added by the
    // world (addDesired), then acceleration, movement along the surface and turning (move).
    void steer(const NavQueryContext& ctx, float dt);
    void addDesired(const Vec3& push);
    void setDesired(const Vec3& velocity);
    Vec3 desired() const { return desired_; }
    Vec3 steeringVelocity() const { return velocity_; }
    void move(const NavQueryContext& ctx, float dt);
    // Displaces a movable agent along the surface (overlap with another agent).
    void push(const NavQueryContext& ctx, const Vec3& offset);
    // Path tidying the corridor needs now and then; cheap, run by the world on a budget.
    bool wantsTopologyPass() const { return topologyTimer_ >= 0.5f; }
    void optimizeTopology(const NavQueryContext& ctx);

  private:
    bool findNearest(const NavQueryContext& ctx, const Vec3& p, dtPolyRef& ref, Vec3& out) const;
    void moveTo(const NavQueryContext& ctx, const Vec3& wanted);
    void refreshGroundNormal(const NavQueryContext& ctx);

    AgentDesc desc_;
    dtPathCorridor corridor_;
    Vec3 position_;
    Vec3 velocity_{0, 0, 0};  // steering velocity, horizontal
    Vec3 desired_{0, 0, 0};
    Vec3 reportedVelocity_{0, 0, 0};
    float maxStep_ = 0;  // metres it may still move before its stopping point, when in sight
    float yawDegrees_ = 0;
    Vec3 groundNormal_{0, 1, 0};
    dtPolyRef normalPoly_ = 0;

    bool onMesh_ = false;
    bool enabled_ = true;
    bool stopped_ = false;
    bool updateUpAxis_ = true;
    bool travelling_ = false;
    NavPathState state_ = NavPathState::None;

    Vec3 destination_{0, 0, 0};  // the destination's point on the mesh
    dtPolyRef destinationRef_ = 0;
    Vec3 plannedFor_{0, 0, 0};  // destination point at the last full plan
    dtPolyRef plannedRef_ = 0;
    float replanDrift_ = 0;  // how far the destination may drift before a full plan
    bool replanWanted_ = false;
    float replanWait_ = 0;
    float topologyTimer_ = 0;

    mutable float remaining_ = NavigationWorld::kNoPath;
    mutable bool remainingDirty_ = true;
};

}  // namespace tp
