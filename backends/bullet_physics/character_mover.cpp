#include "backends/bullet_physics/character_mover.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "backends/bullet_physics/collision_groups.h"
#include "backends/bullet_physics/terrain_slopes.h"

namespace tp {

namespace {

// The gap the mover keeps between the capsule and solid colliders. Bullet's sweeps stop about a
// millimetre short of a surface; a centimetre more keeps the next sweep from starting in contact.
constexpr float kSkin = 0.01f;
// A foot this close above the ground stands on it.
constexpr float kGroundTolerance = 0.02f;
// Bends of one horizontal move along walls; a corner takes two.
constexpr int kMaxSlides = 4;
// Long moves are cut into pieces of half a cell so no slope change is stepped over; this bounds
// the pieces of a move far longer than any frame's walk.
constexpr int kMaxSubsteps = 64;
constexpr int kMaxDepenetrationPasses = 4;

btVector3 toBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 toVec3(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}

bool isObstacle(const btBroadphaseProxy* proxy, const btCollisionObject* self, int groups) {
    return proxy->m_clientObject != self && (proxy->m_collisionFilterGroup & groups) != 0;
}

// Reports whether the broadphase holds any obstacle in a box.
class NearbyObstacles : public btBroadphaseAabbCallback {
  public:
    explicit NearbyObstacles(const btCollisionObject* self) : self_(self) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (isObstacle(proxy, self_, collision_groups::kObstacles)) found = true;
        return true;
    }
    bool found = false;

  private:
    const btCollisionObject* self_;
};

// The closest obstacle along a capsule sweep. A surface the capsule is moving away from or along
// does not stop it: a capsule resting against a wall can leave it.
class ObstacleSweep : public btCollisionWorld::ClosestConvexResultCallback {
  public:
    ObstacleSweep(const btCollisionObject* self, int groups, const btVector3& from,
                  const btVector3& to)
        : ClosestConvexResultCallback(from, to),
          self_(self),
          groups_(groups),
          dir_((to - from).normalized()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return isObstacle(proxy, self_, groups_);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        if (normal.dot(dir_) >= -1e-4f * normal.length()) return 1;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

  private:
    const btCollisionObject* self_;
    int groups_;
    btVector3 dir_;
};

// The closest obstacle along a ray.
class ObstacleRay : public btCollisionWorld::ClosestRayResultCallback {
  public:
    ObstacleRay(const btCollisionObject* self, int groups, const btVector3& from,
                const btVector3& to)
        : ClosestRayResultCallback(from, to), self_(self), groups_(groups) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return isObstacle(proxy, self_, groups_);
    }

  private:
    const btCollisionObject* self_;
    int groups_;
};

// The deepest penetration of the capsule into an obstacle, as the push that ends it.
class DeepestPenetration : public btCollisionWorld::ContactResultCallback {
  public:
    DeepestPenetration(const btCollisionObject* self, int groups) : self_(self), groups_(groups) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return isObstacle(proxy, self_, groups_);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int,
                             int, const btCollisionObjectWrapper*, int, int) override {
        const float distance = point.getDistance();
        if (distance >= 0 || -distance <= depth) return 0;
        // The normal points from the second object towards the first.
        btVector3 normal = point.m_normalWorldOnB;
        if (wrap0->getCollisionObject() != self_) normal = -normal;
        depth = -distance;
        push = toVec3(normal) * depth;
        return 0;
    }

    float depth = 0;
    Vec3 push{0.0f};

  private:
    const btCollisionObject* self_;
    int groups_;
};

Vec3 horizontal(const Vec3& v) {
    return Vec3(v.x, 0, v.z);
}

}  // namespace

CharacterMover::CharacterMover(btCollisionWorld& world, const HeightGrid* terrain)
    : world_(world), terrain_(terrain) {}

void CharacterMover::reach(const CharacterShape& shape, const Vec3& foot, const Vec3& motion,
                           Vec3& min, Vec3& max) {
    const Vec3 a = foot + Vec3(0, shape.height * 0.5f, 0);
    const Vec3 b = a + motion;
    // Up and down a move reaches a step and the ground below it; sideways only the walk itself,
    // the skin kept at each bend of a slide and the probe beside a ledge's edge. A tight box
    // matters in a herd: every neighbour inside it costs the closed-form sweeps.
    const float length = glm::length(motion);
    const float across = length + (kMaxSlides + 1) * kSkin + kGroundTolerance;
    const float along = length + kSkin + kGroundTolerance + shape.stepHeight;
    const Vec3 half(shape.radius + across, shape.height * 0.5f + along, shape.radius + across);
    min = glm::min(a, b) - half;
    max = glm::max(a, b) + half;
}

MoveResult CharacterMover::move(btCollisionObject& body, const CharacterShape& shape,
                                const Vec3& start, bool wasGrounded, const Vec3& motion,
                                const MoveSurroundings* surroundings) {
    body_ = &body;
    capsule_ = static_cast<const btConvexShape*>(body.getCollisionShape());
    shape_ = shape;

    // Sweeps cost microseconds each, so they run only when something solid is close enough to
    // matter; in open country the terrain's height samples settle everything.
    if (surroundings) {
        bulletNear_ = surroundings->solidsNear;
        bulletGroups_ = collision_groups::kSolid;
        characters_ = surroundings->characters;
        slopes_ = surroundings->slopes;
        near_ = bulletNear_ || !characters_.empty();
    } else {
        near_ = obstaclesNear(start, motion);
        bulletNear_ = near_;
        bulletGroups_ = collision_groups::kObstacles;
        characters_ = {};
        slopes_ = nullptr;
    }
    Vec3 foot = near_ ? depenetrate(start) : start;

    const Vec3 walk = horizontal(motion);
    const float walkLength = glm::length(walk);
    int pieces = 1;
    if (terrain_ && walkLength > 0) {
        const float piece = 0.5f * std::min(shape_.radius, terrain_->spacing());
        pieces = std::clamp(static_cast<int>(std::ceil(walkLength / piece)), 1, kMaxSubsteps);
    }

    MoveResult result;
    bool grounded = wasGrounded;
    for (int i = 0; i < pieces; ++i) {
        const Vec3 delta = followTerrainWalls(foot, walk / float(pieces), result.hitSide);
        if (glm::length(delta) > 1e-7f) {
            foot = near_ ? slideAgainstObstacles(foot, delta, result.hitSide) : foot + delta;
        }
        foot = settleVertically(foot, motion.y / float(pieces), grounded, grounded);
    }
    placeBody(foot);
    result.position = foot;
    result.grounded = grounded;
    return result;
}

bool CharacterMover::obstaclesNear(const Vec3& foot, const Vec3& motion) const {
    Vec3 min, max;
    reach(shape_, foot, motion, min, max);
    NearbyObstacles query(body_);
    world_.getBroadphase()->aabbTest(toBt(min), toBt(max), query);
    return query.found;
}

UprightCapsule CharacterMover::capsuleAt(const Vec3& centre) const {
    return UprightCapsule{centre, shape_.radius, shape_.height * 0.5f - shape_.radius};
}

Vec3 CharacterMover::depenetrate(Vec3 foot) {
    // Something moved into the capsule, or the game placed it inside a collider: push it out
    // along the deepest contact, a few times for a capsule caught between two colliders.
    for (int pass = 0; pass < kMaxDepenetrationPasses; ++pass) {
        float depth = 0;
        Vec3 push(0.0f);
        if (bulletNear_) {
            placeBody(foot);
            DeepestPenetration deepest(body_, bulletGroups_);
            world_.contactTest(body_, deepest);
            depth = deepest.depth;
            push = deepest.push;
        }
        const UprightCapsule self = capsuleAt(centreOf(foot));
        for (const UprightCapsule& other : characters_) {
            const CapsuleGap gap = capsuleGap(self, other);
            if (-gap.distance > depth) {
                depth = -gap.distance;
                push = gap.normal * depth;
            }
        }
        if (depth <= 0) break;
        foot += push + glm::normalize(push) * kSkin;
    }
    return foot;
}

std::optional<CharacterMover::SweepHit> CharacterMover::sweep(const Vec3& fromCentre,
                                                              const Vec3& toCentre) const {
    const Vec3 motion = toCentre - fromCentre;
    if (glm::length(motion) < 1e-6f) return std::nullopt;
    std::optional<SweepHit> best;
    if (bulletNear_) {
        const btTransform from(btQuaternion::getIdentity(), toBt(fromCentre));
        const btTransform to(btQuaternion::getIdentity(), toBt(toCentre));
        ObstacleSweep query(body_, bulletGroups_, from.getOrigin(), to.getOrigin());
        world_.convexSweepTest(capsule_, from, to, query);
        if (query.hasHit()) {
            best =
                SweepHit{query.m_closestHitFraction, glm::normalize(toVec3(query.m_hitNormalWorld)),
                         toVec3(query.m_hitPointWorld)};
        }
    }
    if (!characters_.empty()) {
        const UprightCapsule self = capsuleAt(fromCentre);
        for (const UprightCapsule& other : characters_) {
            const auto hit = sweepCapsule(self, motion, other);
            if (hit && (!best || hit->fraction < best->fraction))
                best = SweepHit{hit->fraction, hit->normal, hit->point};
        }
    }
    return best;
}

std::optional<CharacterMover::SweepHit> CharacterMover::rayDown(const Vec3& from,
                                                                float length) const {
    std::optional<SweepHit> best;
    if (bulletNear_) {
        const btVector3 a = toBt(from);
        const btVector3 b = toBt(from - Vec3(0, length, 0));
        ObstacleRay query(body_, bulletGroups_, a, b);
        world_.rayTest(a, b, query);
        if (query.hasHit()) {
            best =
                SweepHit{query.m_closestHitFraction, glm::normalize(toVec3(query.m_hitNormalWorld)),
                         toVec3(query.m_hitPointWorld)};
        }
    }
    for (const UprightCapsule& other : characters_) {
        const auto hit = rayCapsule(from, Vec3(0, -1, 0), length, other);
        if (hit && (!best || hit->fraction < best->fraction))
            best = SweepHit{hit->fraction, hit->normal, hit->point};
    }
    return best;
}

Vec3 CharacterMover::followTerrainWalls(const Vec3& foot, Vec3 delta, bool& hitSide) const {
    if (!terrain_ || glm::length(delta) < 1e-7f) return delta;
    if (slopes_) {
        // Every probe below lies within a radius of the piece's end: where no triangle there is
        // too steep, none of them can find a face.
        const Vec3 target = foot + delta;
        const float r = shape_.radius;
        const float lowest =
            slopes_->lowestUpInBox(target.x - r, target.z - r, target.x + r, target.z + r);
        if (walkable(Vec3(0, lowest, 0))) return delta;
    }
    // A steep face ahead acts as a wall: the move keeps only its part along the face. A second
    // face after that (a crease) stops it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto wall = steepFaceAhead(foot, delta);
        if (!wall) return delta;
        hitSide = true;
        if (attempt == 1) break;
        delta -= glm::dot(delta, *wall) * *wall;
        if (glm::length(delta) < 1e-6f) break;
    }
    return Vec3(0.0f);
}

std::optional<Vec3> CharacterMover::steepFaceAhead(const Vec3& foot, const Vec3& delta) const {
    const Vec3 dir = glm::normalize(delta);
    const Vec3 across(-dir.z, 0, dir.x);
    const Vec3 target = foot + delta;
    // The ground under the capsule's centre after the piece, and under the front half of its
    // rim: the capsule stops with its side, not its centre, at the foot of a cliff, also when it
    // meets the cliff at an angle.
    const float diagonal = std::sqrt(0.5f);
    const Vec3 rim[] = {Vec3(0.0f), dir,    diagonal * (dir + across), diagonal * (dir - across),
                        across,     -across};
    for (const Vec3& offset : rim) {
        const Vec3 probe = target + offset * shape_.radius;
        const auto normal = terrain_->normal(probe.x, probe.z);
        if (!normal || walkable(*normal)) continue;
        const Vec3 facing = horizontal(*normal);
        const float facingLength = glm::length(facing);
        if (facingLength < 1e-6f) continue;
        const Vec3 wall = facing / facingLength;
        // Only a face rising against the move, above the foot, is in the way; going down or
        // along a steep face is left to the caller's gravity.
        if (glm::dot(dir, wall) >= 0) continue;
        if (*terrain_->height(probe.x, probe.z) <= foot.y + 1e-4f) continue;
        if (smallLedgeAt(probe, -wall, foot.y)) continue;
        return wall;
    }
    return std::nullopt;
}

bool CharacterMover::smallLedgeAt(const Vec3& probe, const Vec3& uphill, float footY) const {
    // A steep face is a ledge to step up when walkable ground follows it within a couple of
    // cells uphill and the ground on the way never rises more than the step height above the
    // foot.
    const float reach = 2.0f * terrain_->spacing() + shape_.radius;
    const float stride = 0.25f * terrain_->spacing();
    for (float along = 0; along <= reach; along += stride) {
        const Vec3 at = probe + uphill * along;
        const auto height = terrain_->height(at.x, at.z);
        if (!height || *height > footY + shape_.stepHeight) return false;
        if (walkable(*terrain_->normal(at.x, at.z))) return true;
    }
    return false;
}

bool CharacterMover::standsOn(const SweepHit& hit, const Vec3& centre) const {
    if (walkable(hit.normal)) return true;
    // A capsule resting on the edge of a box meets it with a slanted normal although the box's
    // top is flat: look at the surface just beyond the touching point instead.
    Vec3 away = horizontal(hit.point - centre);
    const float awayLength = glm::length(away);
    if (awayLength < 1e-6f) return false;
    const Vec3 at = hit.point + away / awayLength * 0.01f;
    const auto below = rayDown(at + Vec3(0, 0.05f, 0), 0.1f);
    return below && walkable(below->normal);
}

Vec3 CharacterMover::slideAgainstObstacles(const Vec3& foot, const Vec3& delta,
                                           bool& hitSide) const {
    constexpr float kNoContact = std::numeric_limits<float>::max();
    const Vec3 start = centreOf(foot);
    float levelContact = kNoContact;
    const Vec3 level = slide(start, delta, levelContact);
    if (levelContact == kNoContact) return footOf(level);
    // Only something touched within the step height can be stepped onto; a wall touched higher
    // up costs no further sweeps.
    const float stepTop = foot.y + shape_.stepHeight;
    if (shape_.stepHeight <= 0 || levelContact > stepTop + kSkin) {
        hitSide = true;
        return footOf(level);
    }

    // Try the same move lifted by the step height, then settle back down onto whatever lies
    // underneath. A ledge no higher than the step is passed over that way; a wall still blocks,
    // and a landing higher than the step or on something too steep does not count as a step.
    float lift = shape_.stepHeight;
    if (const auto ceiling = sweep(start, start + Vec3(0, lift, 0))) {
        lift = std::max(0.0f, lift * ceiling->fraction - kSkin);
    }
    float raisedContact = kNoContact;
    const Vec3 raised = slide(start + Vec3(0, lift, 0), delta, raisedContact);
    Vec3 stepped = raised - Vec3(0, lift, 0);
    if (const auto landing = sweep(raised, stepped)) {
        // The capsule's round bottom touches a box edge above the step height before its
        // centre is over the box; counting that as a step would let it creep up any wall.
        if (landing->point.y > stepTop + 1e-3f || !standsOn(*landing, raised)) {
            hitSide = true;
            return footOf(level);
        }
        stepped = raised - Vec3(0, std::max(0.0f, lift * landing->fraction - kSkin), 0);
    }
    const Vec3 dir = glm::normalize(delta);
    if (glm::dot(stepped - start, dir) > glm::dot(level - start, dir) + 1e-4f) {
        if (raisedContact != kNoContact) hitSide = true;
        return footOf(stepped);
    }
    hitSide = true;
    return footOf(level);
}

Vec3 CharacterMover::slide(const Vec3& centre, Vec3 delta, float& lowestContact) const {
    const Vec3 wanted = delta;
    Vec3 at = centre;
    for (int bend = 0; bend < kMaxSlides && glm::length(delta) > 1e-6f; ++bend) {
        const auto hit = sweep(at, at + delta);
        if (!hit) {
            at += delta;
            break;
        }
        lowestContact = std::min(lowestContact, hit->point.y);
        at += delta * hit->fraction;
        // Walking treats whatever it meets as a wall, so sliding never lifts or sinks the
        // capsule; climbing is the step's business.
        Vec3 wall = horizontal(hit->normal);
        const float wallLength = glm::length(wall);
        if (wallLength < 1e-3f) break;
        wall /= wallLength;
        at += wall * kSkin;
        delta *= 1.0f - hit->fraction;
        delta -= glm::dot(delta, wall) * wall;
        if (glm::dot(delta, wanted) <= 0) break;
    }
    return at;
}

Vec3 CharacterMover::settleVertically(const Vec3& foot, float dy, bool wasGrounded,
                                      bool& grounded) const {
    float targetY = foot.y + dy;
    if (near_ && dy > 0) {
        if (const auto ceiling = sweep(centreOf(foot), centreOf(foot) + Vec3(0, dy, 0))) {
            targetY = foot.y + std::max(0.0f, dy * ceiling->fraction - kSkin);
        }
    }
    // A character that walked on the ground and is not rising follows the ground down by up to
    // a step, so walking downhill or off a kerb keeps it grounded instead of skipping in the air.
    const bool snapping = wasGrounded && dy <= 0;
    const float reach = std::max(snapping ? shape_.stepHeight : 0.0f, kGroundTolerance);
    const float fromY = std::max(foot.y, targetY);
    const float lowest = targetY - reach;

    std::optional<float> ground;
    bool groundWalkable = false;
    if (near_) {
        const Vec3 from(foot.x, fromY, foot.z);
        const Vec3 to(foot.x, lowest, foot.z);
        if (const auto hit = sweep(centreOf(from), centreOf(to))) {
            ground = fromY - std::max(0.0f, (fromY - lowest) * hit->fraction - kSkin);
            groundWalkable = standsOn(*hit, centreOf(from));
        }
    }
    const auto terrainY = terrain_ ? terrain_->height(foot.x, foot.z) : std::nullopt;
    if (terrainY && *terrainY >= lowest && (!ground || *terrainY > *ground)) {
        ground = terrainY;
        groundWalkable = walkable(*terrain_->normal(foot.x, foot.z));
    }

    Vec3 result(foot.x, targetY, foot.z);
    grounded = false;
    if (ground) {
        const bool landed = *ground >= targetY - kGroundTolerance;
        if (landed || (snapping && groundWalkable)) {
            result.y = *ground;
            grounded = true;
        }
    }
    // Whatever happened above, the foot never ends under the terrain surface.
    if (terrainY && result.y <= *terrainY) {
        result.y = *terrainY;
        grounded = true;
    }
    return result;
}

void CharacterMover::placeBody(const Vec3& foot) {
    body_->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centreOf(foot))));
}

}  // namespace tp
