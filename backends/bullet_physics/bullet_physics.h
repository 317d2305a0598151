// PhysicsWorld on Bullet's collision world (no dynamics). One object holds every piece of state:
// the Bullet world, the colliders, the terrain's height samples and the set of touching pairs
// that step() compares against. Main thread only.
//
// Many characters are cheap. Characters are not in Bullet's world: a grid of our own keeps
// them by foot position (character_grid.h), another grid counts where the other colliders are
// (obstacle_grid.h), and Bullet's broadphase keeps no pairs (nothing here reads them). A
// character in open country therefore moves and steps without a single Bullet call: its ground
// comes from the height samples, the terrain's steepest triangles tell at a glance that no
// steep face is near (terrain_slopes.h), and other characters are met, touched and hit by rays
// in closed form (upright_capsule.h). Bullet sweeps a move only against the solid colliders the
// obstacle grid says may be near, and tests a character against a trigger or solid only where
// one is. What that bought, measured on one core (bench/creatures_bench.cpp, 10,000 characters
// of radius 0.45 m walking on a 257 x 257 hilly terrain, one per 6.6 m^2): moveCharacter and
// its share of step() went from 5.5 µs to about 0.65 µs per character (0.37 µs with 1,000 on
// the same ground, where fewer have a neighbour within reach). The costs per call:
//   - moveCharacter in the open: about 0.3 µs (grids, height samples, no sweep);
//   - beside another character: closed-form sweeps, tens of nanoseconds each;
//   - beside a solid collider: Bullet's capsule sweeps against it, about 2 µs each;
//   - step(): per moved character a terrain sample and a grid look (about 0.1 µs); per moved
//     trigger or solid collider Bullet's broadphase and a test per neighbour: closed form for a
//     sphere or character against a sphere, a character or the terrain (terrain_sphere.h),
//     Bullet's narrow phase (a microsecond or more) for boxes and capsule colliders;
//   - raycast: Bullet's ray, plus a walk along the ray through the character grid, clipped to
//     the box around every character.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backends/bullet_physics/character_grid.h"
#include "backends/bullet_physics/obstacle_grid.h"
#include "backends/bullet_physics/upright_capsule.h"
#include "platform/physics.h"

class btBroadphaseInterface;
struct btBroadphaseProxy;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionWorld;
class btOverlappingPairCache;

namespace tp {

class HeightGrid;
class TerrainSlopes;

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

    // With reference on, moveCharacter finds what is near through Bullet's broadphase and meets
    // other characters with Bullet's sweeps, as before the grids: several times slower in a
    // herd, and kept so tests can hold the fast way to the same results. Off by default.
    void setReferenceMover(bool reference);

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
    void addToBullet(std::uint32_t index);
    void removeFromBullet(std::uint32_t index);
    void placeInGrids(std::uint32_t index);
    void castAtCharacters(const Vec3& origin, const Vec3& dir, float reach, std::uint32_t layerMask,
                          std::optional<RayHit>& best) const;
    void markDirty(std::uint32_t index);
    void endContactsOf(std::uint32_t index);
    bool touching(std::uint32_t a, std::uint32_t b) const;
    static UprightCapsule capsuleOf(const CharacterGrid::Capsule& capsule);
    // A character's capsule or a sphere collider's sphere (a capsule without length), else none.
    std::optional<UprightCapsule> roundShapeOf(const Slot& slot) const;
    void gatherNearCharacters(std::uint32_t self, const Vec3& min, const Vec3& max);
    void updateTerrainContact(std::uint32_t index);
    void findCharacterContacts(std::uint32_t index);
    void findColliderContacts(std::uint32_t index);
    PairKey terrainPair(std::uint32_t character) const;
    ContactEvent makeEvent(const PairKey& pair, bool begin) const;
    ContactBody bodyOf(std::uint32_t index) const;
    const HeightGrid* activeTerrain() const;
    void warnOnce(const std::string& key, const std::string& message) const;

    // Declared in the order Bullet needs them built; members are destroyed in reverse, so the
    // colliders go before the terrain samples their shape reads, and both before the world.
    std::unique_ptr<btCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btOverlappingPairCache> pairCache_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btCollisionWorld> world_;
    std::unique_ptr<HeightGrid> terrain_;
    std::unique_ptr<TerrainSlopes> slopes_;
    std::vector<Slot> slots_;
    CharacterGrid characters_;   // characters in the world, by foot position
    ObstacleGrid obstacles_;     // other colliders in the world, terrain excepted
    float widestCharacter_ = 0;  // the largest radius any character has had, metres
    // A box around every place a character has been: rays that miss it skip the grid.
    Vec3 charactersLow_{1e30f};
    Vec3 charactersHigh_{-1e30f};
    bool referenceMover_ = false;

    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::uint32_t> dirty_;  // colliders moved, created or enabled since the last step
    ColliderId terrainId_;
    std::set<PairKey> touching_;        // pairs touching as of the last step
    std::vector<PairKey> touchingNow_;  // scratch of step(): changed pairs touching now
    std::vector<const btBroadphaseProxy*> neighbours_;  // scratch of step()
    struct TerrainChange {
        PairKey pair;
        bool begin;
    };
    std::vector<TerrainChange> terrainChanges_;   // scratch of step(): characters and the ground
    std::vector<PairKey> ends_;                   // scratch of step() and endContactsOf
    std::vector<PairKey> begins_;                 // scratch of step()
    std::vector<UprightCapsule> nearCharacters_;  // scratch of moveCharacter
    std::vector<ContactEvent> pending_;  // Ends from disabling and destroying, for the next step
    std::vector<ContactEvent> events_;   // what the last step returned
    mutable std::set<std::string> warned_;
};

}  // namespace tp
