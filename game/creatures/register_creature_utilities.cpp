#include "game/creatures/register_creature_utilities.h"

void registerCreatureUtilities() {}
