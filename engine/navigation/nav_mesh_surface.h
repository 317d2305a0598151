// NavMeshSurface: builds the current navigation world's mesh for a level when the level
// activates. It sits on the level's object; the one Terrain of the scene is usually a root
// object of its own.
//
// Scene fields (registered type "NavMeshSurface"):
//   agentRadius      metres of clearance kept from obstacles and edges, default 0.5
//   cellSize         metres, the build's voxel size along x and z, default 0.3
//   maxSlopeDegrees  the steepest walkable ground, default 45
//   maxClimb         metres, the highest step walked up or down, default 0.5
//   unwalkableAreas  list of object paths; the boxes of every collider on those objects (solid
//                    or trigger, enabled or not) are taken out of the mesh, default none
// Bad values are reported by the navigation world as a failed build.
//
// What the mesh is made from, gathered at build time from the surface's world:
//   - the ground: the active Terrain (engine/physics/terrain.h); with none the build fails;
//   - obstacles: every active and enabled solid Box, Sphere or Capsule collider, as its
//     oriented box (a sphere or capsule by its bounding box, turned with its object). Colliders
//     of moving bodies are left out: objects carrying a CharacterMover or a NavMeshAgent, and
//     their descendants (a walking animal is not a wall);
//   - unwalkable areas: every active and enabled trigger collider whose object is tagged
//     "Water", plus the objects listed in unwalkableAreas.
//
// Enabling the surface asks for a build; the build runs at the navigation hook's next chance
// (see engine/navigation/current_navigation.h), once every object of the level has been
// activated, or at once when an agent needs the mesh first (setDestination, warp). Disabling the
// surface leaves its mesh in place until another surface builds; enabling it again builds again.
// When several are enabled the last one enabled wins.
//
// Cache: when navigationCacheDir() is set the surface first tries the cache file saved for its
// object path, which loads only if it was saved from exactly the same input; otherwise it builds
// and saves. A cache that fails to load or save is logged and the build goes on, never fatal.
//
// Each mesh made (built or loaded) emits the trace event "navmesh_built" with "object" (the
// surface's path) and "polygons". Nothing time- or cache-dependent reaches the trace or the log,
// so a run traces the same with or without a cache: meshStats() has the build time and whether
// the cache was used. A failed build logs one error naming the object and the reason; the world
// then has no mesh and agents stay no-ops. Main thread only.
#pragma once

#include <filesystem>
#include <vector>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "platform/navigation.h"

namespace tp {

template <class T>
class TypeBuilder;

class NavMeshSurface : public Component {
  public:
    NavMeshSurface() = default;
    ~NavMeshSurface() override;

    static void describe(TypeBuilder<NavMeshSurface>& t);

    // What a build would be made from now (see above). Cost: a look over every physics body.
    NavBuildInput gatherInput() const;
    // Builds (or loads from the cache) into the current navigation world now. Fails, logging
    // one error, with no navigation world or terrain or when the navigation world rejects the
    // input.
    NavStatus build();
    // True while a build asked for by enabling the surface has not run yet.
    bool buildPending() const;
    // The navigation world's stats right after this surface's last successful build or cache
    // load; all zero before.
    NavMeshStats meshStats() const { return stats_; }

    // Runs the pending build, if any. Called by the navigation hook and by agents that need the
    // mesh; cheap when nothing is pending.
    static void buildPendingMesh();
    // Asks the most recently enabled live surface to build again (the current world changed).
    static void requestRebuildOfLatest();

    float agentRadius() const { return agentRadius_; }
    float cellSize() const { return cellSize_; }
    float maxSlopeDegrees() const { return maxSlopeDegrees_; }
    float maxClimb() const { return maxClimb_; }

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    std::filesystem::path cacheFile() const;

    float agentRadius_ = 0.5f;
    float cellSize_ = 0.3f;
    float maxSlopeDegrees_ = 45.0f;
    float maxClimb_ = 0.5f;
    std::vector<ObjectRef> unwalkableAreas_;

    NavMeshStats stats_;
};

}  // namespace tp
