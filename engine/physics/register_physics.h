// Registers every physics, animal, on-screen input and minimap component type with the type
// registry (engine/reflection.h) under its scene-data name: BoxCollider, SphereCollider,
// CapsuleCollider, Terrain, CharacterMover, AnimalCharacter, OnScreenButton, MinimapItem.
// The app calls it once at start-up, before the first scene loads; calling it again is harmless.
#pragma once

namespace tp {

void registerPhysicsTypes();

}  // namespace tp
