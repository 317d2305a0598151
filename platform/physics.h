// The physics world as the game sees it: a collision world without dynamics. It holds one
// heightfield terrain, static or moved colliders (box, sphere, capsule), trigger volumes and
// character movers; it answers ray casts and terrain height samples, and reports which colliders
// began or stopped touching since the last step. The game reaches physics only through this
// interface; a backend (Bullet) decides how the questions are answered.
//
// Units: world units are metres, angles at the API are degrees, the world's up is +y.
// Ownership: the world owns every collider; the game holds plain handles (ColliderId). A handle
// of a destroyed collider is stale: every call with it is a safe no-op (queries answer nothing).
// Threads: every call comes from the main thread.
// Bad data (a negative size, a layer above 31, a non-finite position) is logged once per kind of
// problem and replaced by a safe value; it never crashes. Calling a character operation with a
// handle that names a plain collider is a programmer's mistake and asserts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/math.h"

namespace tp {

// Names one collider. A default handle names nothing. The generation tells a reused slot from
// the collider that held it before, so a stale handle never reaches a newer collider.
struct ColliderId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 is never live
    bool operator==(const ColliderId&) const = default;
    bool isNull() const { return generation == 0; }
};

// Every layer; a ray cast with this mask sees colliders of any layer.
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
// The tag of a collider nobody tagged.
inline constexpr std::string_view kUntaggedTag = "Untagged";

// Shapes, in the collider's local frame, centred on the collider's position.
struct BoxShape {
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // metres, each > 0
};
struct SphereShape {
    float radius = 0.5f;  // metres, > 0
};
struct CapsuleShape {
    float radius = 0.5f;  // metres, > 0
    float height = 2.0f;  // total height along local y including both caps, >= 2 * radius
};
using ColliderShape = std::variant<BoxShape, SphereShape, CapsuleShape>;

// What every collider carries besides its shape.
struct ColliderInfo {
    std::uint64_t userData = 0;     // the engine's key for the collider's scene object
    std::string tag{kUntaggedTag};  // exact, case-sensitive ("Player", "Enemy", "Water")
    std::uint32_t layer = 0;        // 0..31; ray casts filter on 1 << layer
    bool isTrigger = false;         // a trigger reports overlaps and blocks nothing
    bool enabled = true;            // a disabled collider takes part in nothing
};

struct ColliderDesc {
    ColliderShape shape = BoxShape{};
    Vec3 position{0.0f};                    // world position of the shape's centre
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // world rotation
    ColliderInfo info;
};

// A heightfield terrain. Sample (ix, iz) lies at world
//   origin + (ix * spacing, heights[iz * width + ix], iz * spacing),
// so the grid covers x in [origin.x, origin.x + (width - 1) * spacing] and likewise z.
// Each grid cell is split into two triangles along the diagonal from sample (ix, iz + 1) to
// sample (ix + 1, iz).
struct TerrainDesc {
    int width = 0;               // samples along x, >= 2
    int depth = 0;               // samples along z, >= 2
    std::vector<float> heights;  // width * depth finite heights in metres, row-major along x
    float spacing = 1.0f;        // metres between neighbouring samples, > 0
    Vec3 origin{0.0f};           // world position of sample (0, 0) before its height is added
    ColliderInfo info;           // isTrigger is ignored: the terrain is always solid
};

// A character mover: an upright capsule that the game moves by a vector each frame. Its
// position is its foot, the lowest point of the capsule; the capsule's centre is height / 2
// above it. The capsule never tilts, whatever rotation the game gives it.
struct CharacterDesc {
    float radius = 0.4f;              // metres, > 0
    float height = 2.0f;              // total height including both caps, >= 2 * radius
    float stepHeight = 0.3f;          // ledges up to this high are climbed, metres >= 0
    float slopeLimitDegrees = 45.0f;  // steeper ground is not walked up, 0..90 degrees
    Vec3 position{0.0f};              // world position of the foot
    ColliderInfo info;                // isTrigger is ignored: a character is always solid
};

struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct RayHit {
    Vec3 point{0.0f};    // where the ray met the surface
    Vec3 normal{0.0f};   // unit surface normal, facing the ray's origin
    float distance = 0;  // metres from the ray's origin to point
    ColliderId collider;
    std::uint64_t userData = 0;
};

enum class ContactKind {
    TriggerBegin,    // a trigger and another collider (solid or trigger) began to overlap
    TriggerEnd,      // ... stopped overlapping
    CollisionBegin,  // two solid colliders began to touch
    CollisionEnd,    // ... stopped touching
};

// One side of a contact, copied when the event was made: the tag is the one the collider had
// then, and the handle may have gone stale since (an End reported for a destroyed collider).
struct ContactBody {
    ColliderId collider;
    std::uint64_t userData = 0;
    std::string tag;
    std::uint32_t layer = 0;
    bool isTrigger = false;
};

struct ContactEvent {
    ContactKind kind = ContactKind::TriggerBegin;
    ContactBody first;   // for Trigger events always a trigger
    ContactBody second;  // the other collider (a trigger too when two triggers overlap)

    // The side that is not `self`: what a component of self's object tests (other.tag == "Player").
    const ContactBody& other(ColliderId self) const {
        return first.collider == self ? second : first;
    }
};

struct MoveResult {
    Vec3 position{0.0f};    // the character's foot after the move
    bool grounded = false;  // standing on terrain or a solid collider after the move
    bool hitSide = false;   // the horizontal motion was cut or deflected by a wall or steep slope
};

class PhysicsWorld {
  public:
    virtual ~PhysicsWorld() = default;

    // --- colliders ---------------------------------------------------------------------------
    // Creates a box, sphere or capsule collider. Sizes that are not positive and finite are
    // replaced by 1 centimetre; a layer above 31 becomes 0 (both logged once).
    virtual ColliderId createCollider(const ColliderDesc& desc) = 0;
    // Creates a character mover's capsule; moveCharacter moves it.
    virtual ColliderId createCharacter(const CharacterDesc& desc) = 0;
    // Replaces the terrain (the previous terrain collider is destroyed, with End events for its
    // contacts). The world copies the heights. Returns a null handle and keeps the previous
    // terrain when the description is unusable (logged): wrong sizes, a height count that is not
    // width * depth, a non-finite height, a spacing that is not positive.
    virtual ColliderId setTerrain(const TerrainDesc& desc) = 0;
    // Destroys a collider (or the terrain). Its ongoing contacts get their End event at the next
    // step, carrying the values the collider had; its handle is stale from now on.
    virtual void destroyCollider(ColliderId id) = 0;
    virtual bool isValid(ColliderId id) const = 0;

    // Moves a collider at once (ray casts see it right away; contacts change at the next step).
    // For a character this teleports the foot without collision (the rotation is kept but the
    // capsule stays upright); its grounded flag clears. Cost: one broadphase update.
    virtual void setPose(ColliderId id, const Vec3& position, const Quat& rotation) = 0;
    virtual std::optional<Pose> pose(ColliderId id) const = 0;
    // A disabled collider is out of every query and contact; disabling reports End for each of
    // its ongoing contacts at the next step, enabling it again lets them Begin again.
    virtual void setEnabled(ColliderId id, bool enabled) = 0;
    virtual void setTag(ColliderId id, std::string_view tag) = 0;
    virtual void setLayer(ColliderId id, std::uint32_t layer) = 0;
    virtual void setUserData(ColliderId id, std::uint64_t userData) = 0;
    virtual std::optional<ColliderInfo> info(ColliderId id) const = 0;

    // --- terrain -----------------------------------------------------------------------------
    // World height of the terrain surface at (x, z), computed from the height samples on the same
    // triangles as the collision surface (within about 1e-5 m of it). Nothing outside the grid or
    // without a terrain (or with the terrain disabled). Cost: about 40 ns.
    virtual std::optional<float> terrainHeight(float x, float z) const = 0;
    // Unit normal (facing up) of the terrain triangle at (x, z); nothing where terrainHeight has
    // nothing.
    virtual std::optional<Vec3> terrainNormal(float x, float z) const = 0;

    // --- queries -----------------------------------------------------------------------------
    // The closest collider along the ray whose layer is in layerMask (bit 1 << layer), triggers
    // only when hitTriggers. direction need not be unit length; a zero or non-finite direction
    // finds nothing. maxDistance is clamped to 100 km. Cost: about 0.6 µs for a short ray.
    virtual std::optional<RayHit> raycast(const Vec3& origin, const Vec3& direction,
                                          float maxDistance, std::uint32_t layerMask,
                                          bool hitTriggers = false) const = 0;

    // --- contacts ----------------------------------------------------------------------------
    // Call once per frame after every pose is set. Returns the contact changes since the previous
    // step: for each pair of enabled colliders that began touching, one Begin; for each that
    // stopped (by moving apart, disabling or destroying one of them), one End. Trigger pairs
    // (at least one trigger) overlap when their shapes intersect; solid pairs touch when they
    // are within 2 cm of each other, so a character resting against a wall touches it. The
    // terrain takes part like any collider, except that plain solid colliders are never paired
    // with it (scenery sitting on the ground makes no events); triggers are, and a character
    // touches it when its foot is within 2 cm of the surface below (as the mover sees it).
    // Events come in a fixed order: those from disabling and destroying first, then Ends, then
    // Begins, each ordered by collider index. The span stays valid until the next step.
    // Cost: a broadphase query per collider moved, created or enabled since the last step and a
    // narrow-phase test per pair it finds (a few µs against the terrain for a moving trigger);
    // pairs of unmoved colliders cost nothing, and a step with nothing moved costs under 0.1 µs.
    virtual std::span<const ContactEvent> step() = 0;

    // --- character movers --------------------------------------------------------------------
    // Moves a character by `motion` (metres, world axes) and resolves collisions: it slides along
    // walls and solid colliders, follows the terrain up slopes within the slope limit, stops at
    // steeper slopes, steps up ledges no higher than stepHeight, and snaps down to walkable
    // ground within stepHeight below when it was grounded and is not moving up. Gravity is the
    // caller's job: pass the fall as the motion's y. The foot never ends below the terrain
    // surface, nor the capsule inside a solid collider. Triggers never block it.
    // A disabled character moves by `motion` without collision and is not grounded.
    // Cost: with nothing but the terrain near, the height samples and a look into the world's
    // own grids of characters and obstacles (0.35 to 0.6 µs a move for 1,000 to 10,000 movers);
    // other characters near add a closed-form capsule test each (tens of nanoseconds); a solid
    // collider near adds capsule sweeps against the solids (one to two µs each).
    virtual MoveResult moveCharacter(ColliderId id, const Vec3& motion) = 0;
    // The grounded flag of the character's last move (false before its first move).
    virtual bool isGrounded(ColliderId id) const = 0;
};

}  // namespace tp
