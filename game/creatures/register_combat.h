// Registers the animal combat components (wandering, health, pursuit, attack toggles) with the
// type registry under their scene-data names. Called once from registerGameTypes().
#pragma once

void registerCombatTypes();
