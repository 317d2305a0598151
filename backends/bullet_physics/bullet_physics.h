// PhysicsWorld on Bullet's collision world (no dynamics). One object holds every piece of state:
// the Bullet world, the colliders, the terrain's height samples and the set of touching pairs
// that step() compares against. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics.h"

class btBroadphaseInterface;
struct btBroadphaseProxy;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionWorld;

namespace tp {

class HeightGrid;

class BulletPhysics : public PhysicsWorld {
  public:
    BulletPhysics();
    ~BulletPhysics() override;
    BulletPhysics(const BulletPhysics&) = delete;
    BulletPhysics& operator=(const BulletPhysics&) = delete;

    ColliderId createCollider(const ColliderDesc& desc) override;
    ColliderId createCharacter(const CharacterDesc& desc) override;
    ColliderId setTerrain(const TerrainDesc& desc) override;
    void destroyCollider(ColliderId id) override;
    bool isValid(ColliderId id) const override;

    void setPose(ColliderId id, const Vec3& position, const Quat& rotation) override;
    std::optional<Pose> pose(ColliderId id) const override;
    void setEnabled(ColliderId id, bool enabled) override;
    void setTag(ColliderId id, std::string_view tag) override;
    void setLayer(ColliderId id, std::uint32_t layer) override;
    void setUserData(ColliderId id, std::uint64_t userData) override;
    std::optional<ColliderInfo> info(ColliderId id) const override;

    std::optional<float> terrainHeight(float x, float z) const override;
    std::optional<Vec3> terrainNormal(float x, float z) const override;

    std::optional<RayHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                  std::uint32_t layerMask, bool hitTriggers = false) const override;

    std::span<const ContactEvent> step() override;

    MoveResult moveCharacter(ColliderId id, const Vec3& motion) override;
    bool isGrounded(ColliderId id) const override;

  private:
    struct Slot;
    using PairKey = std::pair<std::uint32_t, std::uint32_t>;  // slot indices, lower first

    Slot* live(ColliderId id);
    const Slot* live(ColliderId id) const;
    std::uint32_t allocateSlot();
    ColliderId idOf(std::uint32_t index) const;
    ColliderInfo sanitized(ColliderInfo info) const;
    void addToWorld(std::uint32_t index);
    void removeFromWorld(std::uint32_t index);
    void markDirty(std::uint32_t index);
    void endContactsOf(std::uint32_t index);
    bool touching(std::uint32_t a, std::uint32_t b) const;
    ContactEvent makeEvent(const PairKey& pair, bool begin) const;
    ContactBody bodyOf(std::uint32_t index) const;
    const HeightGrid* activeTerrain() const;
    void warnOnce(const std::string& key, const std::string& message) const;

    // Declared in the order Bullet needs them built; members are destroyed in reverse, so the
    // colliders go before the terrain samples their shape reads, and both before the world.
    std::unique_ptr<btCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btCollisionWorld> world_;
    std::unique_ptr<HeightGrid> terrain_;
    std::vector<Slot> slots_;

    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::uint32_t> dirty_;  // colliders moved, created or enabled since the last step
    ColliderId terrainId_;
    std::set<PairKey> touching_;        // pairs touching as of the last step
    std::vector<PairKey> touchingNow_;  // scratch of step(): changed pairs touching now
    std::vector<const btBroadphaseProxy*> neighbours_;  // scratch of step()
    std::vector<ContactEvent> pending_;  // Ends from disabling and destroying, for the next step
    std::vector<ContactEvent> events_;   // what the last step returned
    mutable std::set<std::string> warned_;
};

}  // namespace tp
