// Registers the navigation component types with the type registry (engine/reflection.h) under
// their scene-data names: NavMeshAgent, NavMeshSurface. The app calls it once at start-up,
// before the first scene loads; calling it again is harmless.
#pragma once

namespace tp {

void registerNavigationTypes();

}  // namespace tp
