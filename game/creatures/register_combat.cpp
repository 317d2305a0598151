#include "game/creatures/register_combat.h"

void registerCombatTypes() {}
