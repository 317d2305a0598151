#include "backends/detour_navigation/nav_agent.h"

#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "backends/detour_navigation/reachable_path.h"

namespace tp {

namespace {

// How far a destination may drift from where its path was planned before the path is planned
// afresh: at least kReplanDrift, and a fifth of the way to it (a far-off target drifting a few
// metres hardly changes the best path). Below that the corridor is only stretched, which may
// leave a small detour in it.
constexpr float kReplanDrift = 2.f;
constexpr float kReplanDriftShare = 0.2f;
// Corners looked at for steering: the next one, and enough after it to see the end coming.
constexpr int kSteerCorners = 3;
// The agent aims this far inside its stopping distance, so that once it stands its remaining
// distance is at or below the stopping distance despite rounding.
constexpr float kArriveSlack = 0.01f;
// Slower than this the agent keeps its facing: tiny pushes should not spin it round.
constexpr float kMinFacingSpeed = 0.1f;

Vec3 toVec(const float* p) {
    return {p[0], p[1], p[2]};
}

float flatDistance(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

}  // namespace

NavAgent::NavAgent(const AgentDesc& desc, const Vec3& position) : desc_(desc), position_(position) {
    corridor_.init(kMaxPath);
    corridor_.reset(0, glm::value_ptr(position_));
}

bool NavAgent::findNearest(const NavQueryContext& ctx, const Vec3& p, dtPolyRef& ref,
                           Vec3& out) const {
    ref = 0;
    if (ctx.query == nullptr) return false;
    float nearest[3];
    const dtStatus status = ctx.query->findNearestPoly(
        glm::value_ptr(p), glm::value_ptr(ctx.extents), ctx.filter, &ref, nearest);
    if (dtStatusFailed(status) || ref == 0) return false;
    out = toVec(nearest);
    return true;
}

void NavAgent::place(const NavQueryContext& ctx, const Vec3& position) {
    state_ = NavPathState::None;
    replanWanted_ = false;
    destinationRef_ = 0;
    velocity_ = desired_ = reportedVelocity_ = Vec3(0);
    travelling_ = false;
    remainingDirty_ = true;
    dtPolyRef ref = 0;
    Vec3 snapped;
    onMesh_ = findNearest(ctx, position, ref, snapped);
    position_ = onMesh_ ? snapped : position;
    corridor_.reset(ref, glm::value_ptr(position_));
    normalPoly_ = 0;
    if (onMesh_) refreshGroundNormal(ctx);
}

bool NavAgent::warp(const NavQueryContext& ctx, const Vec3& position) {
    dtPolyRef ref = 0;
    Vec3 snapped;
    if (!findNearest(ctx, position, ref, snapped)) return false;
    const bool hadPath = state_ != NavPathState::None;
    onMesh_ = true;
    position_ = snapped;
    corridor_.reset(ref, glm::value_ptr(position_));
    velocity_ = desired_ = reportedVelocity_ = Vec3(0);
    state_ = NavPathState::None;
    remainingDirty_ = true;
    refreshGroundNormal(ctx);
    if (hadPath && enabled_) replan(ctx);
    return true;
}

bool NavAgent::setDestination(const NavQueryContext& ctx, const Vec3& destination) {
    if (!enabled_ || !onMesh_) return false;
    dtPolyRef ref = 0;
    Vec3 point;
    if (!findNearest(ctx, destination, ref, point)) return false;
    if (state_ != NavPathState::None && ref == destinationRef_ && point == destination_)
        return true;
    destination_ = point;
    destinationRef_ = ref;

    switch (state_) {
        case NavPathState::None:
            replan(ctx);
            return true;
        case NavPathState::Complete:
            // A destination that moved a little (a walking wolf) is reached by sliding the end of
            // the corridor along the surface; if that cannot get there, plan afresh now.
            if (corridor_.moveTargetPosition(glm::value_ptr(point), ctx.query, ctx.filter) &&
                corridor_.getLastPoly() == ref &&
                flatDistance(toVec(corridor_.getTarget()), point) < 1e-3f) {
                remainingDirty_ = true;
                if (glm::distance(point, plannedFor_) > replanDrift_) replanWanted_ = true;
            } else {
                replan(ctx);
            }
            return true;
        case NavPathState::Partial:
            // The reachable point nearest an unreachable destination hardly moves with it; search
            // again (on the world's budget) only once the destination has really moved.
            if (ref != plannedRef_ || glm::distance(point, plannedFor_) > replanDrift_)
                replanWanted_ = true;
            return true;
    }
    return true;
}

void NavAgent::replan(const NavQueryContext& ctx) {
    replanWanted_ = false;
    replanWait_ = 0;
    if (!onMesh_ || !enabled_ || destinationRef_ == 0 || ctx.query == nullptr) return;
    std::vector<dtPolyRef>& path = *ctx.pathScratch;
    const ReachablePath found =
        findReachablePath(*ctx.query, *ctx.filter, corridor_.getFirstPoly(), position_,
                          destinationRef_, destination_, path.data(), kMaxPath);
    if (found.count == 0) {
        resetPath();
        return;
    }
    corridor_.setCorridor(glm::value_ptr(found.end), path.data(), found.count);
    state_ = found.complete ? NavPathState::Complete : NavPathState::Partial;
    plannedFor_ = destination_;
    plannedRef_ = destinationRef_;
    replanDrift_ =
        std::max(kReplanDrift, kReplanDriftShare * glm::distance(position_, destination_));
    topologyTimer_ = 0;
    remainingDirty_ = true;
}

void NavAgent::resetPath() {
    state_ = NavPathState::None;
    replanWanted_ = false;
    travelling_ = false;
    remainingDirty_ = true;
    const Vec3 here = position_;
    corridor_.reset(corridor_.getFirstPoly(), glm::value_ptr(here));
}

void NavAgent::setEnabled(const NavQueryContext& ctx, bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled) {
        place(ctx, position_);
    } else {
        resetPath();
        velocity_ = desired_ = reportedVelocity_ = Vec3(0);
    }
}

void NavAgent::setStopped(bool stopped) {
    stopped_ = stopped;
    if (stopped) {
        velocity_ = desired_ = reportedVelocity_ = Vec3(0);
        travelling_ = false;
    }
}

Quat NavAgent::rotation() const {
    const Quat yaw = glm::angleAxis(glm::radians(yawDegrees_), kUp);
    if (!updateUpAxis_) return yaw;
    const float c = glm::dot(kUp, groundNormal_);
    if (c > 0.99999f) return yaw;
    const Vec3 axis = glm::normalize(glm::cross(kUp, groundNormal_));
    return glm::angleAxis(std::acos(std::clamp(c, -1.f, 1.f)), axis) * yaw;
}

Vec3 NavAgent::steeringTarget() const {
    return state_ == NavPathState::None ? position_ : toVec(corridor_.getTarget());
}

float NavAgent::remainingDistance(const NavQueryContext& ctx) const {
    if (state_ == NavPathState::None || !onMesh_ || !enabled_ || ctx.query == nullptr) {
        return NavigationWorld::kNoPath;
    }
    if (!remainingDirty_) return remaining_;
    std::vector<float>& points = *ctx.pointScratch;
    int count = 0;
    ctx.query->findStraightPath(corridor_.getPos(), corridor_.getTarget(), corridor_.getPath(),
                                corridor_.getPathCount(), points.data(), nullptr, nullptr, &count,
                                static_cast<int>(points.size() / 3));
    float length = 0;
    for (int i = 1; i < count; ++i) {
        length += glm::distance(toVec(&points[static_cast<std::size_t>(i - 1) * 3]),
                                toVec(&points[static_cast<std::size_t>(i) * 3]));
    }
    if (count == 0) length = glm::distance(position_, toVec(corridor_.getTarget()));
    remaining_ = length;
    remainingDirty_ = false;
    return remaining_;
}

void NavAgent::steer(const NavQueryContext& ctx, float dt) {
    desired_ = Vec3(0);
    maxStep_ = NavigationWorld::kNoPath;
    travelling_ = false;
    if (replanWanted_) replanWait_ += dt;
    if (!movable() || state_ == NavPathState::None) return;
    topologyTimer_ += dt;

    float corners[kSteerCorners * 3];
    unsigned char flags[kSteerCorners];
    dtPolyRef polys[kSteerCorners];
    const int count =
        corridor_.findCorners(corners, flags, polys, kSteerCorners, ctx.query, ctx.filter);
    auto arrive = [&] {
        velocity_ = Vec3(0);
        maxStep_ = 0;
    };
    if (count == 0) {
        // Within a centimetre of the end the corridor reports no corner: step onto the end point
        // itself, so the remaining distance reads zero rather than a few millimetres.
        moveTo(ctx, toVec(corridor_.getTarget()));
        return arrive();
    }

    float ahead = 0;  // path length through the corners in view
    Vec3 previous = position_;
    for (int i = 0; i < count; ++i) {
        const Vec3 corner = toVec(&corners[i * 3]);
        ahead += glm::distance(previous, corner);
        previous = corner;
    }
    const bool endInSight = (flags[count - 1] & DT_STRAIGHTPATH_END) != 0;
    if (endInSight) {
        const float stop = desc_.stoppingDistance;
        if (ahead <= std::max(stop, 1e-3f)) return arrive();
        maxStep_ = ahead - std::max(0.f, stop - kArriveSlack);
    }

    Vec3 direction = toVec(corners) - position_;
    direction.y = 0;
    const float distance = glm::length(direction);
    if (distance < 1e-4f) return arrive();
    direction /= distance;
    float speed = desc_.speed;
    // Brake so as to stand at the stopping point: v = sqrt(2 a d) is the fastest speed from
    // which the acceleration still stops the agent within d.
    if (endInSight) speed = std::min(speed, std::sqrt(2.f * desc_.acceleration * maxStep_));
    desired_ = direction * speed;
    travelling_ = true;

    // Cut the corner after next when it is in plain view, as far as 30 radii ahead.
    const float* next = &corners[std::min(1, count - 1) * 3];
    corridor_.optimizePathVisibility(next, std::min(30.f * desc_.radius, 15.f), ctx.query,
                                     ctx.filter);
    remainingDirty_ = true;
}

void NavAgent::addDesired(const Vec3& push) {
    desired_ += Vec3(push.x, 0, push.z);
    const float length = glm::length(desired_);
    if (length > desc_.speed && length > 0) desired_ *= desc_.speed / length;
}

void NavAgent::setDesired(const Vec3& velocity) {
    desired_ = Vec3(velocity.x, 0, velocity.z);
    const float length = glm::length(desired_);
    if (length > desc_.speed && length > 0) desired_ *= desc_.speed / length;
}

void NavAgent::move(const NavQueryContext& ctx, float dt) {
    if (!movable()) return;
    Vec3 change = desired_ - velocity_;
    const float maxChange = desc_.acceleration * dt;
    const float changeLength = glm::length(change);
    if (changeLength > maxChange) change *= maxChange / changeLength;
    velocity_ += change;
    float speed = glm::length(velocity_);
    if (speed * dt > maxStep_) {
        velocity_ *= maxStep_ / (speed * dt);
        speed = maxStep_ / dt;
    }
    if (speed < 1e-5f) {
        velocity_ = Vec3(0);
        return;
    }
    moveTo(ctx, position_ + velocity_ * dt);

    if (speed > kMinFacingSpeed) {
        const float wanted = glm::degrees(std::atan2(velocity_.x, velocity_.z));
        const float delta = std::remainder(wanted - yawDegrees_, 360.f);
        const float turn = desc_.angularSpeed * dt;
        yawDegrees_ = std::fmod(yawDegrees_ + std::clamp(delta, -turn, turn) + 360.f, 360.f);
    }
}

void NavAgent::push(const NavQueryContext& ctx, const Vec3& offset) {
    if (!movable()) return;
    moveTo(ctx, position_ + Vec3(offset.x, 0, offset.z));
}

void NavAgent::moveTo(const NavQueryContext& ctx, const Vec3& wanted) {
    // Moving along the surface slides along walls and never leaves the mesh; the corridor drops
    // the polygons left behind and keeps its end.
    corridor_.movePosition(glm::value_ptr(wanted), ctx.query, ctx.filter);
    position_ = toVec(corridor_.getPos());
    remainingDirty_ = true;
    refreshGroundNormal(ctx);
}

void NavAgent::optimizeTopology(const NavQueryContext& ctx) {
    topologyTimer_ = 0;
    if (state_ == NavPathState::None) return;
    corridor_.optimizePathTopology(ctx.query, ctx.filter);
    remainingDirty_ = true;
}

void NavAgent::refreshGroundNormal(const NavQueryContext& ctx) {
    const dtPolyRef ref = corridor_.getFirstPoly();
    if (ref == normalPoly_) return;
    normalPoly_ = ref;
    groundNormal_ = kUp;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (ref == 0 || ctx.query == nullptr ||
        dtStatusFailed(ctx.query->getAttachedNavMesh()->getTileAndPolyByRef(ref, &tile, &poly))) {
        return;
    }
    // Newell's method: the mean normal of a polygon whose corners need not lie in one plane.
    Vec3 normal(0);
    for (int i = 0; i < poly->vertCount; ++i) {
        const Vec3 a = toVec(&tile->verts[poly->verts[i] * 3]);
        const Vec3 b = toVec(&tile->verts[poly->verts[(i + 1) % poly->vertCount] * 3]);
        normal +=
            Vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    if (normal.y < 0) normal = -normal;
    const float length = glm::length(normal);
    if (length > 1e-6f) groundNormal_ = normal / length;
}

}  // namespace tp
