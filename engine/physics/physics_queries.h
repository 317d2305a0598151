// Physics questions for game code, answered by the current physics world and terrain.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/math.h"
#include "platform/physics.h"

namespace tp {

class SceneObject;

// The closest collider along the ray in the current physics world (see PhysicsWorld::raycast
// for the arguments); nothing when no world is set.
std::optional<RayHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                              std::uint32_t layerMask = kAllLayers, bool hitTriggers = false);

// The scene object whose collider a ray hit, or nullptr when that object is gone.
SceneObject* hitObject(const RayHit& hit);

// The active terrain's height at (x, z) (Terrain::sampleHeight: its base height outside its
// grid); nothing when no terrain is active.
std::optional<float> terrainHeightAt(float x, float z);

}  // namespace tp
