// The engine's side of navigation: the current navigation world, where navmesh caches go, and
// the frame hook that moves every NavMeshAgent (engine/navigation/nav_mesh_agent.h).
//
// The current world is set by the app (Recast/Detour, made by the app, since the engine knows
// no backend) and by tests; it is not owned. With no world set every agent is a harmless no-op
// and no mesh is built. Switching worlds moves every agent over at once: it is removed from the
// old world and made again, with the same settings, at its object's position in the new one
// (its path is lost), and the most recently enabled NavMeshSurface builds its mesh again in the
// new world. The old world must still be alive when it is switched away from, so a world must
// stop being current before it is destroyed (NavigationScope does that for tests).
//
// attachNavigation adds two hooks:
//   - at the physics phase (before update):
//       1. a mesh asked for by a NavMeshSurface enabled since the last frame is built, so that
//          game code setting destinations in update (or start) finds it (agents' setDestination
//          and warp also build a pending mesh on demand);
//       2. every enabled agent on the mesh that walks, or turns toward a path, gives its object
//          its rotation (yaw, tilted to the ground when updateUpAxis is on). Written here, before
//          update, rather than after the agent moves, so that game code turning the object
//          itself this frame (a full look-at every frame, in update or lateUpdate) always has
//          the last word: nothing needs to detect it, and the agent's own facing returns the
//          first frame the game leaves the object alone. The facing shown is thereby a frame
//          behind the motion (about 2 degrees at 120 deg/s). An agent that stands and has no
//          path keeps the rotation its object was given.
//   - at the post-frame phase (after update, the routines and lateUpdate, so destinations set
//     this frame are walked this frame; before rendering hooks added after it):
//       1. a pending mesh is built (a level activated during this frame's update);
//       2. every enabled agent whose object was moved by game code since the hook last placed
//          it is warped there (a level start placing the animals);
//       3. the navigation world advances by the frame's scaled delta time (nothing moves at
//          time scale 0);
//       4. every enabled agent on the mesh puts its object at its position: at the active
//          Terrain's exact height where the point lies on that terrain (so agents stand on the
//          same ground as everything else; the mesh itself lies a few centimetres off), at the
//          mesh height elsewhere.
// Attach once per world, and use one navigation world with one game world at a time (the hook
// advances every agent of the navigation world). Main thread only.
#pragma once

#include <filesystem>

#include "platform/navigation.h"

namespace tp {

class World;

// Makes world current (nullptr for none) and moves every agent over to it. Setting the world
// that is already current does nothing.
void setNavigationWorld(NavigationWorld* world);
NavigationWorld* navigationWorld();

// Makes a navigation world current for its lifetime and then puts the previous one back.
class NavigationScope {
  public:
    explicit NavigationScope(NavigationWorld& world) : previous_(navigationWorld()) {
        setNavigationWorld(&world);
    }
    ~NavigationScope() { setNavigationWorld(previous_); }
    NavigationScope(const NavigationScope&) = delete;
    NavigationScope& operator=(const NavigationScope&) = delete;

  private:
    NavigationWorld* previous_;
};

// Folder for navmesh cache files (one per NavMeshSurface, named for its object's path); made
// when the first cache is saved. Empty (the default) = no cache: every mesh is built.
void setNavigationCacheDir(std::filesystem::path dir);
const std::filesystem::path& navigationCacheDir();

// Adds the two hooks described above to the world. Cost per frame: a look over every agent,
// the navigation world's update (about 6 microseconds per moving agent), and a mesh build on the
// frames a level's surface is enabled.
void attachNavigation(World& world);

}  // namespace tp
