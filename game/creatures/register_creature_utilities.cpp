/*
 * Fills the type registry with the creature helper components in a single pass, pairing each C++
 * type with its scene name. A new component of this group needs both its include and an add call
 * here.
 */
#include "game/creatures/register_creature_utilities.h"

#include "engine/type_builder.h"
#include "game/creatures/adjust_slope.h"
#include "game/creatures/billboard_bar.h"
#include "game/creatures/change_renderer.h"
#include "game/creatures/event_methods.h"
#include "game/creatures/healing_herbs.h"
#include "game/creatures/location_marker.h"
#include "game/creatures/play_heal_particles.h"
#include "game/creatures/player_companion.h"
#include "game/creatures/player_health.h"
#include "game/creatures/pointer.h"
#include "game/creatures/super_attack.h"
#include "game/creatures/water_effect.h"

void registerCreatureUtilities() {
    tp::types().add<PlayerCompanion>("PlayerCompanion");
    // The string matches the class name letter for letter, with its lower-case initial. Tidying
    // the capitals would change the name under which scene data has to ask for the type.
    tp::types().add<superAttack>("superAttack");
    tp::types().add<PlayerHealth>("PlayerHealth");
    tp::types().add<playHealParticles>("playHealParticles");
    tp::types().add<HealingHerbs>("HealingHerbs");
    tp::types().add<waterEffect>("waterEffect");
    tp::types().add<adjustSlope>("adjustSlope");
    tp::types().add<LocationMarker>("LocationMarker");
    tp::types().add<billboardBar>("billboardBar");
    tp::types().add<Pointer>("Pointer");
    tp::types().add<changeRenderer>("changeRenderer");
    tp::types().add<eventMethods>("eventMethods");
}
