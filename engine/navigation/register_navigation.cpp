/*
 * Binds each navigation component class to the name string under which the shared registry from
 * types() holds it.
 */
#include "engine/navigation/register_navigation.h"

#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/type_builder.h"

namespace tp {

void registerNavigationTypes() {
    TypeRegistry& registry = types();
    registry.add<NavMeshAgent>("NavMeshAgent");
    registry.add<NavMeshSurface>("NavMeshSurface");
}

}  // namespace tp
