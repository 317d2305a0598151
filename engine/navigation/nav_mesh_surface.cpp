#include "engine/navigation/nav_mesh_surface.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <type_traits>
#include <variant>

#include "engine/log.h"
#include "engine/navigation/current_navigation.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/terrain.h"
#include "engine/safe_file.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/type_builder.h"

namespace tp {

namespace {

// Surfaces that are active and enabled, in the order they were enabled, and the one whose build
// is waiting. Main thread only, like every component.
struct SurfaceRegistry {
    std::vector<NavMeshSurface*> live;
    NavMeshSurface* pending = nullptr;
};

SurfaceRegistry& registry() {
    static SurfaceRegistry surfaces;
    return surfaces;
}

void forget(NavMeshSurface* surface) {
    SurfaceRegistry& surfaces = registry();
    std::erase(surfaces.live, surface);
    if (surfaces.pending == surface) surfaces.pending = nullptr;
}

// A walking animal carries its colliders along: neither it nor anything under it is a wall.
bool isMovingBody(const SceneObject& object) {
    for (const SceneObject* o = &object; o != nullptr; o = o->parent())
        if (o->getComponent<CharacterMover>() != nullptr ||
            o->getComponent<NavMeshAgent>() != nullptr)
            return true;
    return false;
}

// The collider's oriented bounding box in the world, placed as the physics world places it.
NavBox boxOf(const Collider& collider) {
    const SceneObject& object = collider.object();
    NavBox box;
    box.rotation = object.rotation();
    box.center = object.position() + box.rotation * collider.center();
    box.halfExtents = std::visit(
        [](const auto& shape) -> Vec3 {
            using Shape = std::decay_t<decltype(shape)>;
            if constexpr (std::is_same_v<Shape, BoxShape>) {
                return shape.halfExtents;
            } else if constexpr (std::is_same_v<Shape, SphereShape>) {
                return Vec3(shape.radius);
            } else {
                return Vec3(shape.radius, shape.height * 0.5f, shape.radius);
            }
        },
        collider.shape());
    return box;
}

// A file name from an object path: "/Levels/Level 3" -> "Levels_Level_3.navmesh".
std::string cacheName(const std::string& path) {
    std::string name;
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (name.empty() && c == '/') continue;
        name += plain ? c : '_';
    }
    return (name.empty() ? std::string("surface") : name) + ".navmesh";
}

}  // namespace

NavMeshSurface::~NavMeshSurface() {
    forget(this);
}

void NavMeshSurface::describe(TypeBuilder<NavMeshSurface>& t) {
    t.field("agentRadius", &NavMeshSurface::agentRadius_)
        .field("cellSize", &NavMeshSurface::cellSize_)
        .field("maxSlopeDegrees", &NavMeshSurface::maxSlopeDegrees_)
        .field("maxClimb", &NavMeshSurface::maxClimb_)
        .field("unwalkableAreas", &NavMeshSurface::unwalkableAreas_);
}

void NavMeshSurface::onEnable() {
    SurfaceRegistry& surfaces = registry();
    std::erase(surfaces.live, this);
    surfaces.live.push_back(this);
    // Not built here: the level's other objects (its obstacles, its water) may not be active
    // yet while its activation is under way.
    surfaces.pending = this;
}

void NavMeshSurface::onDisable() {
    forget(this);
}

bool NavMeshSurface::buildPending() const {
    return registry().pending == this;
}

void NavMeshSurface::buildPendingMesh() {
    SurfaceRegistry& surfaces = registry();
    NavMeshSurface* surface = surfaces.pending;
    if (surface == nullptr) return;
    surfaces.pending = nullptr;
    (void)surface->build();
}

void NavMeshSurface::requestRebuildOfLatest() {
    SurfaceRegistry& surfaces = registry();
    if (!surfaces.live.empty()) surfaces.pending = surfaces.live.back();
}

NavBuildInput NavMeshSurface::gatherInput() const {
    NavBuildInput input;
    input.settings.agentRadius = agentRadius_;
    input.settings.cellSize = cellSize_;
    input.settings.maxSlopeDegrees = maxSlopeDegrees_;
    input.settings.maxClimb = maxClimb_;

    if (const Terrain* terrain = Terrain::active();
        terrain != nullptr && &terrain->world() == &world()) {
        input.terrain.width = terrain->width();
        input.terrain.depth = terrain->depth();
        input.terrain.spacing = terrain->spacing();
        input.terrain.origin = terrain->origin();
        input.terrain.heights = terrain->heights();
    }

    // Bodies in the order they awoke, so the same level gives the same input (and the same
    // cache key) on every run.
    for (PhysicsBody* body : PhysicsBody::all()) {
        const auto* collider = dynamic_cast<const Collider*>(body);
        if (collider == nullptr || &collider->world() != &world() ||
            !collider->isActiveAndEnabled())
            continue;
        if (collider->isTrigger()) {
            if (collider->object().compareTag("Water"))
                input.unwalkableAreas.push_back(boxOf(*collider));
        } else if (!isMovingBody(collider->object())) {
            input.obstacles.push_back(boxOf(*collider));
        }
    }
    for (const ObjectRef& ref : unwalkableAreas_) {
        const SceneObject* area = ref.get();
        if (area == nullptr) continue;
        for (const auto& component : area->components()) {
            const auto* collider = dynamic_cast<const Collider*>(component.get());
            if (collider != nullptr && !collider->destroyed())
                input.unwalkableAreas.push_back(boxOf(*collider));
        }
    }
    return input;
}

std::filesystem::path NavMeshSurface::cacheFile() const {
    const std::filesystem::path& dir = navigationCacheDir();
    if (dir.empty()) return {};
    return dir / cacheName(object().path());
}

NavStatus NavMeshSurface::build() {
    const std::string who = "NavMeshSurface " + object().path();
    NavigationWorld* navigation = navigationWorld();
    if (navigation == nullptr) {
        const std::string reason = "there is no navigation world to build in";
        logError(who + ": navmesh not built: " + reason);
        return {false, reason};
    }
    const NavBuildInput input = gatherInput();
    stats_ = NavMeshStats{};
    if (input.terrain.width == 0) {
        // The build fails on the empty ground as well, which drops the previous level's mesh:
        // agents must not walk a level that is gone.
        (void)navigation->build(input);
        const std::string reason = "there is no active Terrain to build on";
        logError(who + ": navmesh not built: " + reason);
        return {false, reason};
    }

    const std::filesystem::path file = cacheFile();
    std::error_code ec;
    // A missing file is the first run, not a fault; only a file that is there and refused is
    // worth a line.
    if (!file.empty() && std::filesystem::exists(file, ec)) {
        if (NavStatus loaded = navigation->loadCache(file, input)) {
            stats_ = navigation->meshStats();
            trace().emit("navmesh_built",
                         {{"object", object().path()}, {"polygons", stats_.polygons}});
            return loaded;
        } else {
            // A refused file is moved aside rather than left to be refused (or worse) on every
            // start; the rebuild below writes a good one.
            std::filesystem::path aside = file;
            aside += ".rejected";
            std::filesystem::rename(file, aside, ec);
            logWarning(who + ": navmesh cache not used, building instead: " + loaded.error +
                       (ec ? " It could not be moved aside: " + ec.message() + "."
                           : " It was moved to " + aside.string() + "."));
        }
    }

    NavStatus built = navigation->build(input);
    if (!built) {
        logError(who + ": navmesh build failed: " + built.error);
        return built;
    }
    stats_ = navigation->meshStats();
    if (!file.empty()) {
        if (auto made = makePrivateFolder(file.parent_path()); !made) {
            logWarning(who + ": navmesh cache folder " + file.parent_path().string() +
                       " cannot be made: " + made.error().message);
        } else if (NavStatus saved = navigation->saveCache(file); !saved) {
            logWarning(who + ": navmesh cache not saved: " + saved.error);
        }
    }
    trace().emit("navmesh_built", {{"object", object().path()}, {"polygons", stats_.polygons}});
    return built;
}

}  // namespace tp
