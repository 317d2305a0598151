#include "engine/navigation/current_navigation.h"

#include <utility>

#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/world.h"

namespace tp {

namespace {

NavigationWorld*& currentWorld() {
    static NavigationWorld* world = nullptr;
    return world;
}

std::filesystem::path& cacheDir() {
    static std::filesystem::path dir;
    return dir;
}

// The agents of this game world that take part in this frame. Followed, advanced and written
// back in the order they were first enabled, so every run moves them the same way.
template <class F>
void forEachLiveAgent(World& world, F&& f) {
    // Neither following nor writing back makes or destroys agents, so the list stays put.
    for (NavMeshAgent* agent : NavMeshAgent::all())
        if (&agent->world() == &world && agent->isActiveAndEnabled()) f(*agent);
}

void advance(World& world) {
    // A level activated during this frame's update has every object active by now.
    NavMeshSurface::buildPendingMesh();
    NavigationWorld* navigation = navigationWorld();
    if (navigation == nullptr) return;
    forEachLiveAgent(world, [](NavMeshAgent& agent) { agent.followObject(); });
    // The scaled step: a paused game (time scale 0) gives 0, which moves nothing.
    navigation->update(world.time().deltaTime);
    forEachLiveAgent(world, [](NavMeshAgent& agent) { agent.writePosition(); });
}

void prepare(World& world) {
    // A level loaded between frames gets its mesh before game code asks for paths.
    NavMeshSurface::buildPendingMesh();
    if (navigationWorld() == nullptr) return;
    forEachLiveAgent(world, [](NavMeshAgent& agent) { agent.writeRotation(); });
}

}  // namespace

void setNavigationWorld(NavigationWorld* world) {
    if (world == currentWorld()) return;
    currentWorld() = world;
    NavMeshAgent::moveAllToCurrentWorld();
    NavMeshSurface::requestRebuildOfLatest();
}

NavigationWorld* navigationWorld() {
    return currentWorld();
}

void setNavigationCacheDir(std::filesystem::path dir) {
    cacheDir() = std::move(dir);
}

const std::filesystem::path& navigationCacheDir() {
    return cacheDir();
}

void attachNavigation(World& world) {
    // Before update: the mesh for game code's paths, and the facing game code may override.
    world.addHook(World::Phase::Physics, [&world] { prepare(world); });
    // After update and lateUpdate: destinations set this frame are walked this frame.
    world.addHook(World::Phase::PostFrame, [&world] { advance(world); });
}

}  // namespace tp
