// Registers the companion, super attack, player effects, ground alignment and marker
// components with the type registry under their scene-data names. Called once from
// registerGameTypes().
#pragma once

void registerCreatureUtilities();
