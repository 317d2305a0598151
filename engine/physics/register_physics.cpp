/*
 * Binds each C++ component class to the text name by which scene data asks for it, all in the one
 * process-wide registry.
 */
#include "engine/physics/register_physics.h"

#include "engine/animal/animal_character.h"
#include "engine/input/on_screen_button.h"
#include "engine/minimap/minimap_item.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/terrain.h"
#include "engine/type_builder.h"

namespace tp {

void registerPhysicsTypes() {
    TypeRegistry& registry = types();
    // The string is the lookup key, so changing one breaks any scene that still uses the old name;
    // the class itself can be renamed freely.
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<Terrain>("Terrain");
    registry.add<CharacterMover>("CharacterMover");
    registry.add<AnimalCharacter>("AnimalCharacter");
    registry.add<OnScreenButton>("OnScreenButton");
    registry.add<MinimapItem>("MinimapItem");
}

}  // namespace tp
