#include "backends/bullet_physics/bullet_physics.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>
#include <utility>

#include "backends/bullet_physics/character_mover.h"
#include "backends/bullet_physics/collision_groups.h"
#include "backends/bullet_physics/terrain_slopes.h"
#include "backends/bullet_physics/terrain_sphere.h"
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
        // Characters are met in the character grid (only the reference mover puts them here).
        if (proxy->m_collisionFilterGroup & collision_groups::kCharacter) return false;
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

// The solid and trigger colliders whose broadphase boxes overlap a box.
class ColliderNeighbours : public btBroadphaseAabbCallback {
  public:
    explicit ColliderNeighbours(std::vector<const btBroadphaseProxy*>& found) : found_(found) {
        found_.clear();
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (proxy->m_collisionFilterGroup & (collision_groups::kSolid | collision_groups::kTrigger))
            found_.push_back(proxy);
        return true;
    }

  private:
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

// A shape whose lowest point is this far above the highest ground within this distance of it
// (sideways) touches nothing there by any of Bullet's counts: its margins and contact
// thresholds are a few centimetres.
constexpr float kClearOfGround = 0.25f;

// The highest point of the terrain's surface over the box [lowX, highX] x [lowZ, highZ] widened
// by kClearOfGround: the corner samples of every cell that reaches into it (each triangle lies
// between its corners, so no point of it is higher). Nothing when the box is off the grid.
std::optional<float> highestGroundNear(const HeightGrid& grid, float lowX, float lowZ, float highX,
                                       float highZ) {
    const double s = grid.spacing();
    const Vec3& o = grid.origin();
    const double fx0 = std::floor((lowX - kClearOfGround - o.x) / s);
    const double fx1 = std::floor((highX + kClearOfGround - o.x) / s) + 1;
    const double fz0 = std::floor((lowZ - kClearOfGround - o.z) / s);
    const double fz1 = std::floor((highZ + kClearOfGround - o.z) / s) + 1;
    // Written so that a NaN coordinate fails the test too.
    if (!(fx1 >= 0 && fz1 >= 0 && fx0 <= grid.width() - 1 && fz0 <= grid.depth() - 1))
        return std::nullopt;
    const auto clampIndex = [](double f, int size) {
        return static_cast<int>(std::clamp(f, 0.0, static_cast<double>(size - 1)));
    };
    const int ix0 = clampIndex(fx0, grid.width()), ix1 = clampIndex(fx1, grid.width());
    const int iz0 = clampIndex(fz0, grid.depth()), iz1 = clampIndex(fz1, grid.depth());
    const float* heights = grid.data();
    float highest = heights[static_cast<std::size_t>(iz0) * grid.width() + ix0];
    for (int iz = iz0; iz <= iz1; ++iz) {
        const float* row = heights + static_cast<std::size_t>(iz) * grid.width();
        for (int ix = ix0; ix <= ix1; ++ix)
            highest = std::max(highest, row[ix]);
    }
    return o.y + highest;
}

}  // namespace

struct BulletPhysics::Slot {
    std::uint32_t generation = 1;
    bool live = false;
    Kind kind = Kind::Plain;
    ColliderInfo info;
    Vec3 position{0.0f};  // as the game set it: the shape's centre, a character's foot
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool inWorld = false;   // takes part in queries and contacts (enabled)
    bool inBullet = false;  // in Bullet's world: always for other colliders, characters only for
                            // the reference mover
    bool dirty = false;
    CharacterShape character;
    bool grounded = false;
    bool onTerrain = false;             // a character touching the terrain as of the last step
    std::uint32_t pairs = 0;            // entries of touching_ that name this collider
    ObstacleGrid::Footprint footprint;  // a plain collider's cells in the obstacle grid
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
};

BulletPhysics::BulletPhysics()
    : configuration_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      // Nothing reads Bullet's overlapping pairs (step() finds its own), so keeping them would
      // cost a hash table update for every box that moves and every animal on the terrain.
      pairCache_(std::make_unique<btNullPairCache>()),
      broadphase_(std::make_unique<btDbvtBroadphase>(pairCache_.get())),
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
    widestCharacter_ = std::max(widestCharacter_, character.radius);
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
    slopes_ = std::make_unique<TerrainSlopes>(*terrain_);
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
        slopes_.reset();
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
    slot.inWorld = true;
    if (slot.kind != Kind::Character || referenceMover_) addToBullet(index);
    placeInGrids(index);
    markDirty(index);
}

void BulletPhysics::removeFromWorld(std::uint32_t index) {
    Slot& slot = slots_[index];
    if (slot.inBullet) removeFromBullet(index);
    slot.inWorld = false;
    if (slot.kind == Kind::Character) characters_.remove(index);
    obstacles_.remove(slot.footprint);
    slot.footprint = {};
}

void BulletPhysics::addToBullet(std::uint32_t index) {
    Slot& slot = slots_[index];
    const int group = groupOf(slot.kind, slot.info.isTrigger);
    world_->addCollisionObject(slot.object.get(), group, maskOf(group));
    slot.inBullet = true;
}

void BulletPhysics::removeFromBullet(std::uint32_t index) {
    world_->removeCollisionObject(slots_[index].object.get());
    slots_[index].inBullet = false;
}

void BulletPhysics::setReferenceMover(bool reference) {
    if (reference == referenceMover_) return;
    referenceMover_ = reference;
    // The reference mover asks Bullet about characters, so they join its world while it is on.
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (!slot.live || !slot.inWorld || slot.kind != Kind::Character) continue;
        if (reference) {
            addToBullet(i);
            world_->updateSingleAabb(slot.object.get());
        } else {
            removeFromBullet(i);
        }
    }
}

void BulletPhysics::placeInGrids(std::uint32_t index) {
    Slot& slot = slots_[index];
    btCollisionObject* object = slot.object.get();
    if (slot.inBullet) world_->updateSingleAabb(object);
    if (slot.kind == Kind::Plain) {
        obstacles_.remove(slot.footprint);
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        slot.footprint =
            obstacles_.add(toVec3(proxy->m_aabbMin), toVec3(proxy->m_aabbMax),
                           slot.info.isTrigger ? ObstacleGrid::kTrigger : ObstacleGrid::kSolid);
    } else if (slot.kind == Kind::Character) {
        characters_.place(index,
                          CharacterGrid::Capsule{slot.position.x, slot.position.y, slot.position.z,
                                                 slot.character.radius, slot.character.height});
        charactersLow_ = glm::min(charactersLow_, slot.position - Vec3(slot.character.radius));
        charactersHigh_ = glm::max(
            charactersHigh_, slot.position + Vec3(slot.character.radius, slot.character.height,
                                                  slot.character.radius));
    }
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
        placeInGrids(id.index);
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
    std::optional<RayHit> best;
    if (query.hasHit()) {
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
        best = hit;
    }
    // Characters are not in Bullet's world: their grid answers for them.
    castAtCharacters(origin, dir, reach, layerMask, best);
    return best;
}

void BulletPhysics::castAtCharacters(const Vec3& origin, const Vec3& dir, float reach,
                                     std::uint32_t layerMask, std::optional<RayHit>& best) const {
    if (characters_.size() == 0) return;
    // Only the part of the ray inside the box around every character, and before a hit found
    // already, can meet one.
    float t0 = 0;
    float t1 = best ? best->distance : reach;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis];
        const float d = dir[axis];
        const float low = charactersLow_[axis];
        const float high = charactersHigh_[axis];
        if (std::abs(d) < 1e-12f) {
            if (o < low || o > high) return;
            continue;
        }
        float near = (low - o) / d;
        float far = (high - o) / d;
        if (near > far) std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 > t1) return;
    }
    // Piece by piece of about a cell along the ground, each with the cells within the widest
    // radius around it; a hit before the end of a piece cannot be beaten by a later piece, as
    // every capsule the ray reaches by then has its foot in the cells looked at.
    const float pad = widestCharacter_;
    const Vec3 a = origin + dir * t0;
    const Vec3 b = origin + dir * t1;
    const float across = glm::length(Vec2(b.x - a.x, b.z - a.z));
    // A ray crossing far more cells than there are characters looks at each character once
    // instead, in one piece.
    const float cells = std::ceil(across / CharacterGrid::kCellSize);
    const int pieces = cells * 9 > static_cast<float>(characters_.size())
                           ? 1
                           : std::max(1, static_cast<int>(cells));
    for (int piece = 0; piece < pieces; ++piece) {
        const float from = t0 + (t1 - t0) * static_cast<float>(piece) / static_cast<float>(pieces);
        const float to =
            t0 + (t1 - t0) * static_cast<float>(piece + 1) / static_cast<float>(pieces);
        const Vec3 p = origin + dir * from;
        const Vec3 q = origin + dir * to;
        characters_.forEachNear(std::min(p.x, q.x) - pad, std::min(p.z, q.z) - pad,
                                std::max(p.x, q.x) + pad, std::max(p.z, q.z) + pad,
                                [&](std::uint32_t index, const CharacterGrid::Capsule& c) {
                                    const Slot& slot = slots_[index];
                                    if (((layerMask >> slot.info.layer) & 1u) == 0) return;
                                    const float limit = best ? best->distance : reach;
                                    const auto hit = rayCapsule(origin, dir, limit, capsuleOf(c));
                                    if (!hit) return;
                                    best = RayHit{hit->point, hit->normal, hit->fraction * limit,
                                                  idOf(index), slot.info.userData};
                                });
        if (best && best->distance <= to) return;
    }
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
    ends_.clear();
    // Most colliders touch nothing but the ground; a level's teardown ends them all.
    for (auto it = touching_.begin(); slots_[index].pairs > 0 && it != touching_.end();) {
        if (it->first == index || it->second == index) {
            ends_.push_back(*it);
            --slots_[it->first].pairs;
            --slots_[it->second].pairs;
            it = touching_.erase(it);
        } else {
            ++it;
        }
    }
    // Characters on the ground are kept apart from the other pairs, as a flag of the character.
    Slot& slot = slots_[index];
    if (slot.kind == Kind::Character && slot.onTerrain) {
        slot.onTerrain = false;
        ends_.push_back(terrainPair(index));
    } else if (slot.kind == Kind::Terrain) {
        for (std::uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].kind != Kind::Character || !slots_[i].onTerrain) continue;
            slots_[i].onTerrain = false;
            ends_.push_back(terrainPair(i));
        }
    }
    std::sort(ends_.begin(), ends_.end());
    for (const PairKey& pair : ends_)
        pending_.push_back(makeEvent(pair, false));
}

BulletPhysics::PairKey BulletPhysics::terrainPair(std::uint32_t character) const {
    return PairKey{std::min(character, terrainId_.index), std::max(character, terrainId_.index)};
}

std::optional<UprightCapsule> BulletPhysics::roundShapeOf(const Slot& slot) const {
    if (slot.kind == Kind::Character) {
        return capsuleOf(CharacterGrid::Capsule{slot.position.x, slot.position.y, slot.position.z,
                                                slot.character.radius, slot.character.height});
    }
    if (slot.kind == Kind::Plain && slot.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const float radius = static_cast<const btSphereShape&>(*slot.shape).getRadius();
        return UprightCapsule{slot.position, radius, 0.0f};
    }
    return std::nullopt;
}

bool BulletPhysics::touching(std::uint32_t a, std::uint32_t b) const {
    const bool trigger = slots_[a].info.isTrigger || slots_[b].info.isTrigger;
    const float distance = trigger ? 0.0f : kSolidContactDistance;
    // The shapes that move most in a level (characters, and the spheres of paws and health
    // volumes that ride on them) are tested in closed form, against each other and against the
    // terrain: Bullet's general tests cost a microsecond or more a pair, a sphere against the
    // heightfield a microsecond a triangle.
    const auto first = roundShapeOf(slots_[a]);
    const auto second = roundShapeOf(slots_[b]);
    // Strictly closer, as Bullet counts it: shapes that only graze do not touch.
    if (first && second) return capsuleGap(*first, *second).distance < distance;
    for (const auto& [shape, other] : {std::pair(first, b), std::pair(second, a)}) {
        if (shape && shape->half == 0 && slots_[other].kind == Kind::Terrain && terrain_)
            return sphereReachesTerrain(*terrain_, shape->centre, shape->radius, distance);
    }
    // Any other shape over the terrain: a box riding on an animal (its health or its jaws) is
    // usually well clear of the ground, which the height samples tell at once; Bullet's test
    // of it against the heightfield costs a microsecond a triangle. Only where it may reach
    // the ground does Bullet decide.
    for (const std::uint32_t self : {a, b}) {
        const std::uint32_t other = self == a ? b : a;
        if (slots_[other].kind != Kind::Terrain || !terrain_ || slots_[self].kind == Kind::Terrain)
            continue;
        const btCollisionObject& object = *slots_[self].object;
        btVector3 low, high;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), low, high);
        const auto ground = highestGroundNear(*terrain_, low.x(), low.z(), high.x(), high.z());
        if (!ground || low.y() > *ground + kClearOfGround) return false;
    }
    TouchTest test(distance);
    world_->contactPairTest(slots_[a].object.get(), slots_[b].object.get(), test);
    return test.touching;
}

UprightCapsule BulletPhysics::capsuleOf(const CharacterGrid::Capsule& c) {
    return UprightCapsule{Vec3(c.footX, c.footY + c.height * 0.5f, c.footZ), c.radius,
                          c.height * 0.5f - c.radius};
}

void BulletPhysics::updateTerrainContact(std::uint32_t index) {
    // A character stands on the terrain as the mover sees it, from the height samples: far
    // cheaper than Bullet's capsule against heightfield test, and always in agreement with the
    // mover's grounded flag.
    Slot& slot = slots_[index];
    const HeightGrid* grid = activeTerrain();
    bool now = false;
    if (grid != nullptr) {
        const auto ground = grid->height(slot.position.x, slot.position.z);
        now = ground && slot.position.y - *ground <= kSolidContactDistance;
    }
    if (now == slot.onTerrain) return;
    slot.onTerrain = now;
    terrainChanges_.push_back(TerrainChange{terrainPair(index), now});
}

void BulletPhysics::findCharacterContacts(std::uint32_t index) {
    const Slot& slot = slots_[index];
    const Vec3& foot = slot.position;
    const UprightCapsule self = capsuleOf(CharacterGrid::Capsule{
        foot.x, foot.y, foot.z, slot.character.radius, slot.character.height});
    // Other characters, in closed form. A pair of two moved characters is found from both
    // sides (the search is symmetric), so the lower index tests it.
    const float reach = self.radius + kSolidContactDistance + widestCharacter_;
    characters_.forEachNear(
        foot.x - reach, foot.z - reach, foot.x + reach, foot.z + reach,
        [&](std::uint32_t other, const CharacterGrid::Capsule& c) {
            if (other == index) return;
            if (capsuleGap(self, capsuleOf(c)).distance >= kSolidContactDistance) return;
            if (slots_[other].dirty && other < index) return;
            touchingNow_.push_back(PairKey{std::min(index, other), std::max(index, other)});
        });
    // Other colliders only where the obstacle grid has any. One that moved itself finds this
    // character from its own side.
    const float margin = 2 * kSolidContactDistance;
    const Vec3 low = foot - Vec3(self.radius + margin, margin, self.radius + margin);
    const Vec3 high =
        foot + Vec3(self.radius + margin, slot.character.height + margin, self.radius + margin);
    if (obstacles_.kindsNear(low.x, low.z, high.x, high.z) == 0) return;
    ColliderNeighbours neighbours(neighbours_);
    broadphase_->aabbTest(toBt(low), toBt(high), neighbours);
    for (const btBroadphaseProxy* other : neighbours_) {
        const auto otherIndex = static_cast<std::uint32_t>(
            static_cast<const btCollisionObject*>(other->m_clientObject)->getUserIndex());
        if (slots_[otherIndex].dirty) continue;
        if (touching(index, otherIndex)) {
            touchingNow_.push_back(
                PairKey{std::min(index, otherIndex), std::max(index, otherIndex)});
        }
    }
}

void BulletPhysics::findColliderContacts(std::uint32_t index) {
    const Slot& slot = slots_[index];
    const btBroadphaseProxy* proxy = slot.object->getBroadphaseHandle();
    Neighbours neighbours(proxy, neighbours_);
    broadphase_->aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, neighbours);
    for (const btBroadphaseProxy* other : neighbours_) {
        const auto otherIndex = static_cast<std::uint32_t>(
            static_cast<const btCollisionObject*>(other->m_clientObject)->getUserIndex());
        const Slot& o = slots_[otherIndex];
        // Characters are found in their grid below.
        if (o.kind == Kind::Character || (o.dirty && otherIndex < index)) continue;
        if (touching(index, otherIndex)) {
            touchingNow_.push_back(
                PairKey{std::min(index, otherIndex), std::max(index, otherIndex)});
        }
    }
    // The terrain's characters are their own flags. Any other collider tests each character it
    // finds, moved or not, as characters leave moved colliders to it.
    if (slot.kind == Kind::Terrain) return;
    const Vec3 low = toVec3(proxy->m_aabbMin);
    const Vec3 high = toVec3(proxy->m_aabbMax);
    const float pad = widestCharacter_;
    characters_.forEachNear(
        low.x - pad, low.z - pad, high.x + pad, high.z + pad,
        [&](std::uint32_t other, const CharacterGrid::Capsule& c) {
            if (c.footX + c.radius < low.x || c.footX - c.radius > high.x ||
                c.footZ + c.radius < low.z || c.footZ - c.radius > high.z ||
                c.footY + c.height < low.y || c.footY > high.y) {
                return;
            }
            if (touching(index, other))
                touchingNow_.push_back(PairKey{std::min(index, other), std::max(index, other)});
        });
}

std::span<const ContactEvent> BulletPhysics::step() {
    events_.clear();
    events_.swap(pending_);
    // Lets Bullet's broadphase tidy its trees; the pairs themselves are found below.
    world_->computeOverlappingPairs();
    if (dirty_.empty()) return events_;

    // Only a pair with a member that moved, appeared or was enabled since the last step can have
    // changed; every other pair keeps its state without a test.
    touchingNow_.clear();
    terrainChanges_.clear();
    const Slot* ground = live(terrainId_);
    const bool groundChanged = ground && ground->inWorld && ground->dirty;
    if (groundChanged) {
        // A terrain that appeared or came back: every character looks at it again.
        for (std::uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].live && slots_[i].inWorld && slots_[i].kind == Kind::Character)
                updateTerrainContact(i);
        }
    }
    for (const std::uint32_t index : dirty_) {
        const Slot& slot = slots_[index];
        if (!slot.live || !slot.inWorld) continue;
        if (slot.kind == Kind::Character) {
            if (!groundChanged) updateTerrainContact(index);
            findCharacterContacts(index);
        } else {
            findColliderContacts(index);
        }
    }
    std::sort(touchingNow_.begin(), touchingNow_.end());
    touchingNow_.erase(std::unique(touchingNow_.begin(), touchingNow_.end()), touchingNow_.end());

    ends_.clear();
    begins_.clear();
    for (auto it = touching_.begin(); it != touching_.end();) {
        const bool changed = slots_[it->first].dirty || slots_[it->second].dirty;
        if (changed && !std::binary_search(touchingNow_.begin(), touchingNow_.end(), *it)) {
            ends_.push_back(*it);
            --slots_[it->first].pairs;
            --slots_[it->second].pairs;
            it = touching_.erase(it);
        } else {
            ++it;
        }
    }
    for (const PairKey& pair : touchingNow_) {
        if (!touching_.insert(pair).second) continue;
        ++slots_[pair.first].pairs;
        ++slots_[pair.second].pairs;
        begins_.push_back(pair);
    }
    for (const TerrainChange& change : terrainChanges_)
        (change.begin ? begins_ : ends_).push_back(change.pair);
    std::sort(ends_.begin(), ends_.end());
    std::sort(begins_.begin(), begins_.end());
    for (const PairKey& pair : ends_)
        events_.push_back(makeEvent(pair, false));
    for (const PairKey& pair : begins_)
        events_.push_back(makeEvent(pair, true));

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

    const HeightGrid* ground = activeTerrain();
    CharacterMover mover(*world_, ground);
    MoveResult result;
    if (referenceMover_) {
        result = mover.move(*slot->object, slot->character, slot->position, slot->grounded, motion);
    } else {
        Vec3 low, high;
        CharacterMover::reach(slot->character, slot->position, motion, low, high);
        MoveSurroundings around;
        around.solidsNear =
            (obstacles_.kindsNear(low.x, low.z, high.x, high.z) & ObstacleGrid::kSolid) != 0;
        gatherNearCharacters(id.index, low, high);
        around.characters = nearCharacters_;
        around.slopes = ground ? slopes_.get() : nullptr;
        result = mover.move(*slot->object, slot->character, slot->position, slot->grounded, motion,
                            &around);
    }
    slot->position = result.position;
    slot->grounded = result.grounded;
    placeInGrids(id.index);
    markDirty(id.index);
    return result;
}

void BulletPhysics::gatherNearCharacters(std::uint32_t self, const Vec3& low, const Vec3& high) {
    nearCharacters_.clear();
    // The grid holds feet; a capsule reaches its radius beyond its foot.
    const float pad = widestCharacter_;
    characters_.forEachNear(low.x - pad, low.z - pad, high.x + pad, high.z + pad,
                            [&](std::uint32_t other, const CharacterGrid::Capsule& c) {
                                if (other == self || c.footX + c.radius < low.x ||
                                    c.footX - c.radius > high.x || c.footZ + c.radius < low.z ||
                                    c.footZ - c.radius > high.z || c.footY + c.height < low.y ||
                                    c.footY > high.y) {
                                    return;
                                }
                                nearCharacters_.push_back(capsuleOf(c));
                            });
}

bool BulletPhysics::isGrounded(ColliderId id) const {
    const Slot* slot = live(id);
    return slot && slot->kind == Kind::Character && slot->grounded;
}

void BulletPhysics::warnOnce(const std::string& key, const std::string& message) const {
    if (warned_.insert(key).second) logWarning(message);
}

}  // namespace tp
