// Registers every component type of the game's scripts. Calling it again is harmless.
#pragma once

void registerGameTypes();
