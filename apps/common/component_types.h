// Registers every component type the scenes may name. Call once at start-up, before any scene
// is parsed; calling again is harmless.
#pragma once

namespace tp {

void registerAllComponentTypes();

}  // namespace tp
