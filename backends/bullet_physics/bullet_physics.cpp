#include "backends/bullet_physics/bullet_physics.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "backends/bullet_physics/character_mover.h"
#include "backends/bullet_physics/collision_groups.h"
#include "engine/height_grid.h"
#include "engine/log.h"

namespace tp {

namespace {

// Sizes that are not positive and finite become this (metres).
constexpr float kMinimumSize = 0.01f;
constexpr float kBoxMargin = 0.001f;
// Solid colliders this close count as touching, so a character the mover keeps a skin's width
// from a wall still touches it.
constexpr float kSolidContactDistance = 0.02f;
// Rays longer than this lose precision in Bullet's hit fraction; nothing in a level is that far.
constexpr float kMaxRayLength = 100000.0f;
constexpr std::uint32_t kLayerCount = 32;

enum class Kind { Plain, Terrain, Character };

btVector3 toBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 toVec3(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
btQuaternion toBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The closest hit among colliders whose layer is in the mask (the layer is kept in the object's
// second user index), triggers only when asked for.
class LayerRay : public btCollisionWorld::ClosestRayResultCallback {
  public:
    LayerRay(const btVector3& from, const btVector3& to, std::uint32_t mask, bool triggers)
        : ClosestRayResultCallback(from, to), mask_(mask), triggers_(triggers) {
        // Bullet's default ray test against rounded shapes lands a few millimetres off the
        // surface; the GJK cast meets it within a tenth of that.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!triggers_ && (proxy->m_collisionFilterGroup & collision_groups::kTrigger))
            return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return ((mask_ >> object->getUserIndex2()) & 1u) != 0;
    }

  private:
    std::uint32_t mask_;
    bool triggers_;
};

// Whether two objects' shapes come within a distance of each other (0: they intersect).
class TouchTest : public btCollisionWorld::ContactResultCallback {
  public:
    explicit TouchTest(float distance) : distance_(distance) {
        m_closestDistanceThreshold = distance;
    }
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() <= distance_) touching = true;
        return 0;
    }
    bool touching = false;

  private:
    float distance_;
};

// The broadphase neighbours of one proxy that Bullet's group and mask let pair with it.
class Neighbours : public btBroadphaseAabbCallback {
  public:
    Neighbours(const btBroadphaseProxy* self, std::vector<const btBroadphaseProxy*>& found)
        : self_(self), found_(found) {
        found_.clear();
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (proxy != self_ && (proxy->m_collisionFilterGroup & self_->m_collisionFilterMask) &&
            (self_->m_collisionFilterGroup & proxy->m_collisionFilterMask)) {
            found_.push_back(proxy);
        }
        return true;
    }

  private:
    const btBroadphaseProxy* self_;
    std::vector<const btBroadphaseProxy*>& found_;
};

int groupOf(Kind kind, bool trigger) {
    if (kind == Kind::Terrain) return collision_groups::kTerrain;
    if (kind == Kind::Character) return collision_groups::kCharacter;
    return trigger ? collision_groups::kTrigger : collision_groups::kSolid;
}

int maskOf(int group) {
    switch (group) {
        case collision_groups::kTerrain:
            return collision_groups::kTerrainMask;
        case collision_groups::kCharacter:
            return collision_groups::kCharacterMask;
        case collision_groups::kTrigger:
            return collision_groups::kTriggerMask;
        default:
            return collision_groups::kSolidMask;
    }
}

}  // namespace

struct BulletPhysics::Slot {
    std::uint32_t generation = 1;
    bool live = false;
    Kind kind = Kind::Plain;
    ColliderInfo info;
    Vec3 position{0.0f};  // as the game set it: the shape's centre, a character's foot
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool inWorld = false;
    bool dirty = false;
    CharacterShape character;
    bool grounded = false;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
};

BulletPhysics::BulletPhysics()
    : configuration_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      world_(std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(),
                                                configuration_.get())) {
    // Every pose change updates its own broadphase entry at once (ray casts must see it before
    // the next step), so the world need not walk every object again.
    world_->setForceUpdateAllAabbs(false);
}

BulletPhysics::~BulletPhysics() {
    // Bullet requires every object out of the world before the world goes.
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].inWorld) removeFromWorld(i);
    }
}

// --- colliders -------------------------------------------------------------------------------

BulletPhysics::Slot* BulletPhysics::live(ColliderId id) {
    if (id.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[id.index];
    return slot.live && slot.generation == id.generation ? &slot : nullptr;
}

const BulletPhysics::Slot* BulletPhysics::live(ColliderId id) const {
    return const_cast<BulletPhysics*>(this)->live(id);
}

bool BulletPhysics::isValid(ColliderId id) const {
    return live(id) != nullptr;
}

ColliderId BulletPhysics::idOf(std::uint32_t index) const {
    return ColliderId{index, slots_[index].generation};
}

std::uint32_t BulletPhysics::allocateSlot() {
    std::uint32_t index = 0;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[index].live = true;
    return index;
}

ColliderInfo BulletPhysics::sanitized(ColliderInfo info) const {
    if (info.layer >= kLayerCount) {
        warnOnce("layer", "Physics: collider layer " + std::to_string(info.layer) +
                              " is outside 0..31; using layer 0.");
        info.layer = 0;
    }
    return info;
}

ColliderId BulletPhysics::createCollider(const ColliderDesc& desc) {
    auto size = [this](float value) {
        if (std::isfinite(value) && value > 0) return value;
        warnOnce("size", "Physics: a collider size is not positive and finite; using 1 cm.");
        return kMinimumSize;
    };
    std::unique_ptr<btCollisionShape> shape;
    if (const auto* box = std::get_if<BoxShape>(&desc.shape)) {
        auto boxShape = std::make_unique<btBoxShape>(btVector3(
            size(box->halfExtents.x), size(box->halfExtents.y), size(box->halfExtents.z)));
        // Bullet rounds a box's edges by its margin (4 cm by default), which lets a capsule into
        // the corners of the box the game placed; a millimetre keeps it square.
        boxShape->setMargin(std::min(kBoxMargin, boxShape->getMargin()));
        shape = std::move(boxShape);
    } else if (const auto* sphere = std::get_if<SphereShape>(&desc.shape)) {
        shape = std::make_unique<btSphereShape>(size(sphere->radius));
    } else {
        const auto& capsule = std::get<CapsuleShape>(desc.shape);
        const float radius = size(capsule.radius);
        // Bullet's capsule height is the part between the caps.
        const float height = std::isfinite(capsule.height) ? capsule.height : 0.0f;
        shape = std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2 * radius));
    }

    const std::uint32_t index = allocateSlot();
    Slot& slot = slots_[index];
    slot.kind = Kind::Plain;
    slot.info = sanitized(desc.info);
    slot.shape = std::move(shape);
    slot.object = std::make_unique<btCollisionObject>();
    slot.object->setCollisionShape(slot.shape.get());
    slot.object->setUserIndex(static_cast<int>(index));
    slot.object->setUserIndex2(static_cast<int>(slot.info.layer));
    if (slot.info.isTrigger) {
        slot.object->setCollisionFlags(slot.object->getCollisionFlags() |
                                       btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    const ColliderId id = idOf(index);
    slot.object->setWorldTransform(btTransform::getIdentity());
    setPose(id, desc.position, desc.rotation);
    if (slot.info.enabled) addToWorld(index);
    return id;
}

ColliderId BulletPhysics::createCharacter(const CharacterDesc& desc) {
    CharacterShape character;
    character.radius = desc.radius;
    if (!(std::isfinite(character.radius) && character.radius > 0)) {
        warnOnce("character",
                 "Physics: a character radius is not positive and finite; using 1 cm.");
        character.radius = kMinimumSize;
    }
    character.height = std::isfinite(desc.height) ? std::max(desc.height, 2 * character.radius)
                                                  : 2 * character.radius;
    character.stepHeight = std::isfinite(desc.stepHeight) ? std::max(0.0f, desc.stepHeight) : 0.0f;
    const float limit = std::isfinite(desc.slopeLimitDegrees)
                            ? std::clamp(desc.slopeLimitDegrees, 0.0f, 90.0f)
                            : 45.0f;
    character.cosSlopeLimit = std::cos(glm::radians(limit));

    const std::uint32_t index = allocateSlot();
    Slot& slot = slots_[index];
    slot.kind = Kind::Character;
    slot.info = sanitized(desc.info);
    slot.info.isTrigger = false;
    slot.character = character;
    slot.shape =
        std::make_unique<btCapsuleShape>(character.radius, character.height - 2 * character.radius);
    slot.object = std::make_unique<btCollisionObject>();
    slot.object->setCollisionShape(slot.shape.get());
    slot.object->setUserIndex(static_cast<int>(index));
    slot.object->setUserIndex2(static_cast<int>(slot.info.layer));
    slot.object->setCollisionFlags(slot.object->getCollisionFlags() |
                                   btCollisionObject::CF_CHARACTER_OBJECT);
    const ColliderId id = idOf(index);
    setPose(id, desc.position, Quat(1, 0, 0, 0));
    if (slot.info.enabled) addToWorld(index);
    return id;
}

ColliderId BulletPhysics::setTerrain(const TerrainDesc& desc) {
    const std::size_t expected =
        desc.width >= 2 && desc.depth >= 2 ? std::size_t(desc.width) * std::size_t(desc.depth) : 0;
    std::string problem;
    if (expected == 0) {
        problem = "needs at least 2 x 2 samples";
    } else if (desc.heights.size() != expected) {
        problem = "has " + std::to_string(desc.heights.size()) + " heights for " +
                  std::to_string(desc.width) + " x " + std::to_string(desc.depth) + " samples";
    } else if (!(std::isfinite(desc.spacing) && desc.spacing > 0)) {
        problem = "has a spacing that is not positive";
    } else if (!finite(desc.origin) || !std::all_of(desc.heights.begin(), desc.heights.end(),
                                                    [](float h) { return std::isfinite(h); })) {
        problem = "has a height or origin that is not finite";
    }
    if (!problem.empty()) {
        logWarning("Physics: terrain rejected, it " + problem + "; the previous terrain stays.");
        return ColliderId{};
    }

    // The old terrain's shape points into the old samples: it goes first.
    if (live(terrainId_)) destroyCollider(terrainId_);

    terrain_ = std::make_unique<HeightGrid>(desc.width, desc.depth, desc.heights, desc.spacing,
                                            desc.origin);
    const float low = terrain_->minHeight();
    // A flat terrain still gets a little thickness, so its bounding box is never empty.
    const float high = std::max(terrain_->maxHeight(), low + 0.001f);
    auto shape = std::make_unique<btHeightfieldTerrainShape>(desc.width, desc.depth,
                                                             terrain_->data(), low, high, 1, false);
    shape->setLocalScaling(btVector3(desc.spacing, 1, desc.spacing));

    const std::uint32_t index = allocateSlot();
    Slot& slot = slots_[index];
    slot.kind = Kind::Terrain;
    slot.info = sanitized(desc.info);
    slot.info.isTrigger = false;
    slot.shape = std::move(shape);
    slot.object = std::make_unique<btCollisionObject>();
    slot.object->setCollisionShape(slot.shape.get());
    slot.object->setUserIndex(static_cast<int>(index));
    slot.object->setUserIndex2(static_cast<int>(slot.info.layer));
    slot.object->setCollisionFlags(slot.object->getCollisionFlags() |
                                   btCollisionObject::CF_STATIC_OBJECT);
    // Bullet centres a heightfield on its bounding box; move that centre to where the grid's
    // middle lies in the world, so sample (0, 0) lands on the origin.
    slot.position = desc.origin;
    const Vec3 centre =
        desc.origin + Vec3(0.5f * (desc.width - 1) * desc.spacing, 0.5f * (low + high),
                           0.5f * (desc.depth - 1) * desc.spacing);
    slot.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
    terrainId_ = idOf(index);
    markDirty(index);
    if (slot.info.enabled) addToWorld(index);
    return terrainId_;
}

void BulletPhysics::destroyCollider(ColliderId id) {
    Slot* slot = live(id);
    if (!slot) return;
    endContactsOf(id.index);
    if (slot->inWorld) removeFromWorld(id.index);
    slot->object.reset();
    slot->shape.reset();
    if (slot->kind == Kind::Terrain) {
        terrain_.reset();
        terrainId_ = ColliderId{};
    }
    // The slot starts over for its next collider, under a new generation (0 means "no
    // collider", so a wrapped counter skips it).
    const std::uint32_t generation = slot->generation + 1;
    *slot = Slot{};
    slot->generation = generation == 0 ? 1 : generation;
    freeSlots_.push_back(id.index);
}

void BulletPhysics::addToWorld(std::uint32_t index) {
    Slot& slot = slots_[index];
    const int group = groupOf(slot.kind, slot.info.isTrigger);
    world_->addCollisionObject(slot.object.get(), group, maskOf(group));
    world_->updateSingleAabb(slot.object.get());
    slot.inWorld = true;
    markDirty(index);
}

void BulletPhysics::removeFromWorld(std::uint32_t index) {
    Slot& slot = slots_[index];
    world_->removeCollisionObject(slot.object.get());
    slot.inWorld = false;
}

void BulletPhysics::markDirty(std::uint32_t index) {
    Slot& slot = slots_[index];
    if (slot.dirty) return;
    slot.dirty = true;
    dirty_.push_back(index);
}

void BulletPhysics::setPose(ColliderId id, const Vec3& position, const Quat& rotation) {
    Slot* slot = live(id);
    if (!slot) return;
    if (!finite(position) || !finite(rotation)) {
        warnOnce("pose",
                 "Physics: a collider pose is not finite; the collider stays where it was.");
        return;
    }
    if (slot->kind == Kind::Terrain) {
        warnOnce("terrain pose", "Physics: the terrain does not move; set a new terrain instead.");
        return;
    }
    const float length = glm::length(rotation);
    slot->position = position;
    slot->rotation = length > 1e-6f ? rotation / length : Quat(1, 0, 0, 0);
    if (slot->kind == Kind::Character) {
        // The capsule stays upright and its position is its foot. A placed character has not
        // walked on anything yet, so its next move does not snap it down to the ground.
        slot->grounded = false;
        const Vec3 centre = position + Vec3(0, slot->character.height * 0.5f, 0);
        slot->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
    } else {
        slot->object->setWorldTransform(btTransform(toBt(slot->rotation), toBt(position)));
    }
    if (slot->inWorld) {
        world_->updateSingleAabb(slot->object.get());
        markDirty(id.index);
    }
}

std::optional<Pose> BulletPhysics::pose(ColliderId id) const {
    const Slot* slot = live(id);
    if (!slot) return std::nullopt;
    return Pose{slot->position, slot->rotation};
}

void BulletPhysics::setEnabled(ColliderId id, bool enabled) {
    Slot* slot = live(id);
    if (!slot || slot->info.enabled == enabled) return;
    slot->info.enabled = enabled;
    if (enabled) {
        addToWorld(id.index);
    } else {
        endContactsOf(id.index);
        removeFromWorld(id.index);
    }
}

void BulletPhysics::setTag(ColliderId id, std::string_view tag) {
    if (Slot* slot = live(id)) slot->info.tag = std::string(tag);
}

void BulletPhysics::setLayer(ColliderId id, std::uint32_t layer) {
    Slot* slot = live(id);
    if (!slot) return;
    ColliderInfo info = slot->info;
    info.layer = layer;
    slot->info.layer = sanitized(info).layer;
    slot->object->setUserIndex2(static_cast<int>(slot->info.layer));
}

void BulletPhysics::setUserData(ColliderId id, std::uint64_t userData) {
    if (Slot* slot = live(id)) slot->info.userData = userData;
}

std::optional<ColliderInfo> BulletPhysics::info(ColliderId id) const {
    const Slot* slot = live(id);
    if (!slot) return std::nullopt;
    return slot->info;
}

// --- terrain ---------------------------------------------------------------------------------

const HeightGrid* BulletPhysics::activeTerrain() const {
    const Slot* slot = live(terrainId_);
    return slot && slot->info.enabled ? terrain_.get() : nullptr;
}

std::optional<float> BulletPhysics::terrainHeight(float x, float z) const {
    const HeightGrid* grid = activeTerrain();
    return grid ? grid->height(x, z) : std::nullopt;
}

std::optional<Vec3> BulletPhysics::terrainNormal(float x, float z) const {
    const HeightGrid* grid = activeTerrain();
    return grid ? grid->normal(x, z) : std::nullopt;
}

// --- queries ---------------------------------------------------------------------------------

std::optional<RayHit> BulletPhysics::raycast(const Vec3& origin, const Vec3& direction,
                                             float maxDistance, std::uint32_t layerMask,
                                             bool hitTriggers) const {
    const float length = glm::length(direction);
    if (!finite(origin) || !std::isfinite(length) || length < 1e-9f || std::isnan(maxDistance)) {
        warnOnce("ray",
                 "Physics: a ray cast has a zero or non-finite origin or direction; it "
                 "finds nothing.");
        return std::nullopt;
    }
    if (!(maxDistance > 0)) return std::nullopt;
    const float reach = std::min(maxDistance, kMaxRayLength);
    const Vec3 dir = direction / length;
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + dir * reach);
    LayerRay query(from, to, layerMask, hitTriggers);
    world_->rayTest(from, to, query);
    if (!query.hasHit()) return std::nullopt;

    RayHit hit;
    hit.point = toVec3(query.m_hitPointWorld);
    hit.distance = query.m_closestHitFraction * reach;
    // Bullet's triangle normals follow the winding and are not always unit length: make the
    // normal face the ray's origin and have length 1.
    Vec3 normal = toVec3(query.m_hitNormalWorld);
    const float normalLength = glm::length(normal);
    normal = normalLength > 0 ? normal / normalLength : -dir;
    if (glm::dot(normal, dir) > 0) normal = -normal;
    hit.normal = normal;
    const auto index = static_cast<std::uint32_t>(query.m_collisionObject->getUserIndex());
    hit.collider = idOf(index);
    hit.userData = slots_[index].info.userData;
    return hit;
}

// --- contacts --------------------------------------------------------------------------------

ContactBody BulletPhysics::bodyOf(std::uint32_t index) const {
    const Slot& slot = slots_[index];
    return ContactBody{idOf(index), slot.info.userData, slot.info.tag, slot.info.layer,
                       slot.info.isTrigger};
}

ContactEvent BulletPhysics::makeEvent(const PairKey& pair, bool begin) const {
    const bool firstTrigger = slots_[pair.first].info.isTrigger;
    const bool secondTrigger = slots_[pair.second].info.isTrigger;
    ContactEvent event;
    if (firstTrigger || secondTrigger) {
        event.kind = begin ? ContactKind::TriggerBegin : ContactKind::TriggerEnd;
    } else {
        event.kind = begin ? ContactKind::CollisionBegin : ContactKind::CollisionEnd;
    }
    // A trigger event names the trigger first, so a listener can read the other side directly.
    const bool swap = !firstTrigger && secondTrigger;
    event.first = bodyOf(swap ? pair.second : pair.first);
    event.second = bodyOf(swap ? pair.first : pair.second);
    return event;
}

void BulletPhysics::endContactsOf(std::uint32_t index) {
    for (auto it = touching_.begin(); it != touching_.end();) {
        if (it->first == index || it->second == index) {
            pending_.push_back(makeEvent(*it, false));
            it = touching_.erase(it);
        } else {
            ++it;
        }
    }
}

bool BulletPhysics::touching(std::uint32_t a, std::uint32_t b) const {
    // A character stands on the terrain as the mover sees it, from the height samples: far
    // cheaper than Bullet's capsule against heightfield test, and always in agreement with the
    // mover's grounded flag.
    if (slots_[a].kind == Kind::Terrain) std::swap(a, b);
    if (slots_[a].kind == Kind::Character && slots_[b].kind == Kind::Terrain) {
        const Vec3& foot = slots_[a].position;
        const auto ground = terrain_->height(foot.x, foot.z);
        return ground && foot.y - *ground <= kSolidContactDistance;
    }
    const bool trigger = slots_[a].info.isTrigger || slots_[b].info.isTrigger;
    TouchTest test(trigger ? 0.0f : kSolidContactDistance);
    world_->contactPairTest(slots_[a].object.get(), slots_[b].object.get(), test);
    return test.touching;
}

std::span<const ContactEvent> BulletPhysics::step() {
    events_.clear();
    events_.swap(pending_);
    // Lets Bullet's broadphase tidy its trees; the pairs themselves are found below.
    world_->computeOverlappingPairs();
    if (dirty_.empty()) return events_;

    // Only a pair with a member that moved, appeared or was enabled since the last step can have
    // changed; every other pair keeps its state without a test. The changed colliders find their
    // neighbours in the broadphase, a pair of two changed ones from the lower index's side.
    touchingNow_.clear();
    for (const std::uint32_t index : dirty_) {
        const Slot& slot = slots_[index];
        if (!slot.live || !slot.inWorld) continue;
        const btBroadphaseProxy* proxy = slot.object->getBroadphaseHandle();
        Neighbours neighbours(proxy, neighbours_);
        broadphase_->aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, neighbours);
        for (const btBroadphaseProxy* other : neighbours_) {
            const auto otherIndex = static_cast<std::uint32_t>(
                static_cast<const btCollisionObject*>(other->m_clientObject)->getUserIndex());
            if (slots_[otherIndex].dirty && otherIndex < index) continue;
            if (touching(index, otherIndex)) {
                touchingNow_.push_back(
                    PairKey{std::min(index, otherIndex), std::max(index, otherIndex)});
            }
        }
    }
    std::sort(touchingNow_.begin(), touchingNow_.end());

    for (auto it = touching_.begin(); it != touching_.end();) {
        const bool changed = slots_[it->first].dirty || slots_[it->second].dirty;
        if (changed && !std::binary_search(touchingNow_.begin(), touchingNow_.end(), *it)) {
            events_.push_back(makeEvent(*it, false));
            it = touching_.erase(it);
        } else {
            ++it;
        }
    }
    for (const PairKey& pair : touchingNow_) {
        if (touching_.insert(pair).second) events_.push_back(makeEvent(pair, true));
    }

    for (const std::uint32_t index : dirty_)
        slots_[index].dirty = false;
    dirty_.clear();
    return events_;
}

// --- character movers ------------------------------------------------------------------------

MoveResult BulletPhysics::moveCharacter(ColliderId id, const Vec3& motion) {
    Slot* slot = live(id);
    if (!slot) return MoveResult{};
    assert(slot->kind == Kind::Character && "moveCharacter needs a character's handle");
    if (slot->kind != Kind::Character) return MoveResult{slot->position, false, false};
    if (!finite(motion)) {
        warnOnce("motion", "Physics: a character motion is not finite; the character stays.");
        return MoveResult{slot->position, slot->grounded, false};
    }
    if (!slot->inWorld) {
        setPose(id, slot->position + motion, slot->rotation);
        slot->grounded = false;
        return MoveResult{slot->position, false, false};
    }

    CharacterMover mover(*world_, activeTerrain());
    const MoveResult result =
        mover.move(*slot->object, slot->character, slot->position, slot->grounded, motion);
    slot->position = result.position;
    slot->grounded = result.grounded;
    world_->updateSingleAabb(slot->object.get());
    markDirty(id.index);
    return result;
}

bool BulletPhysics::isGrounded(ColliderId id) const {
    const Slot* slot = live(id);
    return slot && slot->kind == Kind::Character && slot->grounded;
}

void BulletPhysics::warnOnce(const std::string& key, const std::string& message) const {
    if (warned_.insert(key).second) logWarning(message);
}

}  // namespace tp
