// Broadphase groups of the Bullet world. They decide which pairs the broadphase keeps (Bullet
// applies group and mask both ways) and let queries tell kinds of collider apart from the proxy
// alone. Layers are not groups: the game's layers filter ray casts only.
#pragma once

namespace tp::collision_groups {

inline constexpr int kTerrain = 1 << 0;
inline constexpr int kSolid = 1 << 1;
inline constexpr int kTrigger = 1 << 2;
inline constexpr int kCharacter = 1 << 3;

// Plain solid colliders are not paired with the terrain: scenery resting on the ground would
// cost a heightfield test each and tell the game nothing.
inline constexpr int kTerrainMask = kTrigger | kCharacter;
inline constexpr int kSolidMask = kSolid | kTrigger | kCharacter;
inline constexpr int kTriggerMask = kTerrain | kSolid | kTrigger | kCharacter;
inline constexpr int kCharacterMask = kTerrain | kSolid | kTrigger | kCharacter;

// What a character mover's sweeps stop at (the terrain is handled from its height samples).
inline constexpr int kObstacles = kSolid | kCharacter;

}  // namespace tp::collision_groups
