/*
 * Ties each combat component type to the text name that scene data uses for it, so changing a
 * string here breaks every scene that still holds the old one.
 */
#include "game/creatures/register_combat.h"

#include "engine/animal/animal_attack.h"
#include "engine/type_builder.h"
#include "game/creatures/attack_trigger_toggle.h"
#include "game/creatures/enemy.h"
#include "game/creatures/enemy_health.h"
#include "game/creatures/follow_player.h"

void registerCombatTypes() {
    tp::types().add<tp::AnimalAttack>("AnimalAttack");
    tp::types().add<Enemy>("Enemy");
    tp::types().add<EnemyHealth>("EnemyHealth");
    tp::types().add<AttackTriggerToggle>("AttackTriggerToggle");
    tp::types().add<FollowPlayer>("FollowPlayer");
}
