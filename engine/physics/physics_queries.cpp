/*
 * Answers from whichever physics world and terrain are current at the call, and maps a hit back to
 * its object through the body key in userData.
 */
#include "engine/physics/physics_queries.h"

#include "engine/physics/physics_body.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/terrain.h"
#include "engine/scene_object.h"

namespace tp {

std::optional<RayHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                              std::uint32_t layerMask, bool hitTriggers) {
    PhysicsWorld* physics = physicsWorld();
    if (physics == nullptr) return std::nullopt;
    return physics->raycast(origin, direction, maxDistance, layerMask, hitTriggers);
}

SceneObject* hitObject(const RayHit& hit) {
    // Keys are not reused, so a hit kept after its body is gone finds nothing rather than a newer
    // body.
    PhysicsBody* body = PhysicsBody::find(hit.userData);
    if (body == nullptr || body->destroyed() || !body->object().inWorld()) return nullptr;
    return &body->object();
}

std::optional<float> terrainHeightAt(float x, float z) {
    const Terrain* terrain = Terrain::active();
    if (terrain == nullptr) return std::nullopt;
    return terrain->sampleHeight(Vec3(x, 0.0f, z));
}

}  // namespace tp
