/*
 * Builds the levels of a scene file one at a time, each in its own world, and reports what would
 * keep a player from finishing them. checkLevels calls checkOne for rising level numbers, and
 * checkOne also passes back how many levels there are. Inside checkOne the scene is stepped until
 * the level is awake, then the tasks are walked in order, each target tested for a path from the
 * one before. Problems are appended as text to a shared list, so one run can report many.
 * readBestTimes reads the autoplay times that the time limits can be compared with.
 */
#include "apps/timberpaw-check/level_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "backends/bullet_physics/bullet_physics.h"
#include "backends/detour_navigation/detour_navigation.h"
#include "backends/null_audio/null_audio.h"
#include "backends/sqlite_store/sqlite_store.h"
#include "engine/audio_listener.h"
#include "engine/navigation/current_navigation.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/terrain.h"
#include "engine/render/cut_scene_shot.h"
#include "engine/scene_data.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "game/creatures/enemy_health.h"
#include "game/front_end/level_selection.h"
#include "game/level_play/finish.h"
#include "game/level_play/game_play_references.h"
#include "game/level_play/level.h"
#include "game/saved_state/game_prefs.h"

namespace tp {

namespace {

// A place the wolf has to get to for a task. For an animal, path and position are those of its
// body, not of the object that carries the health.
struct Target {
    std::string path;
    Vec3 position;
    bool hunted = false;  // a marked animal, not a goal
};

// Climbs the parent chain starting at the object itself, so an object counts as within itself.
bool isWithin(const SceneObject& o, const SceneObject& ancestor) {
    for (const SceneObject* p = &o; p != nullptr; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

// The goals and marked animals of a task, whether or not the task is active yet.
std::vector<Target> targetsOf(SceneObject& task) {
    std::vector<Target> out;
    // An explicit stack makes this a depth-first walk that takes the last child first: with
    // children A and B, B's whole subtree is searched before A. That decides which target ends up
    // at the front of the list.
    std::vector<SceneObject*> open{&task};
    while (!open.empty()) {
        SceneObject* o = open.back();
        open.pop_back();
        const bool marked = o->tag() == "Enemy" && o->getComponent<EnemyHealth>() != nullptr;
        if (o->getComponent<Finish>() != nullptr || marked) {
            // The EnemyHealth sits on a child of the animal, so the parent gives the place to walk
            // to. A goal, or a marked object without a parent, stands for itself.
            SceneObject* body = marked && o->parent() != nullptr ? o->parent() : o;
            out.push_back({body->path(), body->position(), marked});
        }
        for (SceneObject* child : o->children())
            open.push_back(child);
    }
    return out;
}

std::string where(const Vec3& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", p.x, p.z);
    return text;
}

// An empty string counts as blank too, since the search then finds nothing.
bool blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The first point just inside the active terrain's border (every 10 m along each side) that
// the navigation mesh leads to from `from`: a wolf could walk there and off the map.
std::optional<Vec3> reachableBorder(const NavigationWorld& navigation, const Vec3& from) {
    const Terrain* terrain = Terrain::active();
    if (terrain == nullptr) return std::nullopt;
    constexpr float kInset = 1.5f;
    const Vec3 lo = terrain->origin();
    // Samples are posts, not gaps: 101 samples 1 m apart span 100 m.
    const float spanX = static_cast<float>(terrain->width() - 1) * terrain->spacing();
    const float spanZ = static_cast<float>(terrain->depth() - 1) * terrain->spacing();
    // On a terrain this narrow the inset lines of opposite sides would meet or cross, so there is
    // no border to probe.
    if (spanX <= 2 * kInset || spanZ <= 2 * kInset) return std::nullopt;
    const auto probe = [&](float x, float z) -> std::optional<Vec3> {
        Vec3 p{x, 0.0f, z};
        // The height is taken from the terrain so that the path query ends on the ground and not
        // at height 0.
        p.y = terrain->sampleHeight(p);
        if (navigation.pathDistance(from, p)) return p;
        return std::nullopt;
    };
    // At least one step, because the loops below divide by these counts and a side shorter than 10
    // m would give 0.
    const int stepsX = std::max(1, static_cast<int>(spanX / 10.0f));
    const int stepsZ = std::max(1, static_cast<int>(spanZ / 10.0f));
    for (int i = 0; i <= stepsX; ++i) {
        // Spreads the points evenly between the two insets, both ends included. A 100 m side has
        // 10 steps over 97 m, so the points lie at 1.5, 11.2, 20.9 and so on up to 98.5 m from the
        // origin.
        const float x = lo.x + kInset + (spanX - 2 * kInset) * static_cast<float>(i) / stepsX;
        for (float z : {lo.z + kInset, lo.z + spanZ - kInset})
            if (auto p = probe(x, z)) return p;
    }
    for (int i = 0; i <= stepsZ; ++i) {
        const float z = lo.z + kInset + (spanZ - 2 * kInset) * static_cast<float>(i) / stepsZ;
        for (float x : {lo.x + kInset, lo.x + spanX - kInset})
            if (auto p = probe(x, z)) return p;
    }
    return std::nullopt;
}

// Wakes level n of the scene as the game would and checks it; returns false when the scene
// has no levels (or no level n).
bool checkOne(const std::filesystem::path& sceneFile, int n, const std::map<int, double>& best,
              std::vector<std::string>& problems, int& levelCount) {
    const std::string scene = sceneFile.filename().string();
    auto parsed = parseSceneFile(sceneFile);
    if (!parsed) {
        problems.push_back(parsed.error().message);
        return false;
    }
    // The order of these locals matters. They are destroyed in reverse, so each scope ends before
    // the backend it was given, and the World in the inner block is gone before any of them.
    BulletPhysics physics;
    PhysicsWorldScope physicsScope(physics);
    DetourNavigation navigation;
    NavigationScope navigationScope(navigation);
    NullAudio audio;
    AudioDeviceScope audioScope(audio);
    // Saved settings go to a store in memory, so a check neither reads nor changes a player's
    // saves.
    auto store = SqliteStore::openInMemory();
    GamePrefs::useStore(store.get());
    // Set before the scene is built and stepped, because the level to wake is picked from this
    // value during the first frames.
    LevelSelection::SelectedLevel = n;
    bool found = true;
    {
        World world;
        attachAudio(world);
        attachPhysics(world);
        attachNavigation(world);
        auto staged = buildScene(world, parsed.value());
        if (!staged) {
            problems.push_back(staged.error().message);
            // This early return skips the reset at the end of the function, so the store has to be
            // detached here as well.
            GamePrefs::useStore(nullptr);
            return false;
        }
        adoptScene(world, staged.value());
        // Two frames: the manager activates the level, its objects wake, the mesh is built.
        world.step(1.0 / 60.0);
        world.step(1.0 / 60.0);
        GamePlayReferences* refs = GamePlayReferences::Instance;
        if (refs == nullptr) {
            // A scene without GamePlayReferences, such as a menu, is not a problem to report; the
            // false result just ends the caller's loop.
            found = false;
        } else {
            // Written back to checkLevels, where it is the bound of the loop over levels.
            levelCount = static_cast<int>(refs->Levels.size());
            const std::string who = scene + ": level " + std::to_string(n);
            const auto index = static_cast<std::size_t>(n - 1);
            // Level n is at index n - 1 in both Levels and PlayerPos. A list that is too short
            // gives nullptr, handled below just like an empty reference.
            SceneObject* levelObject =
                index < refs->Levels.size() ? refs->Levels[index].get() : nullptr;
            Level* level = levelObject != nullptr ? levelObject->getComponent<Level>() : nullptr;
            SceneObject* start =
                index < refs->PlayerPos.size() ? refs->PlayerPos[index].get() : nullptr;
            if (level == nullptr) {
                problems.push_back(who + " has no level object with a Level script");
            } else if (start == nullptr) {
                problems.push_back(who + " has no start point");
            } else if (level->tasks.empty()) {
                problems.push_back(who + " has no tasks");
            } else {
                // A missing mesh is reported once here. The path checks further down are then
                // skipped, or every task would add its own unreachable message.
                if (!navigation.hasMesh())
                    problems.push_back(who +
                                       " has no navigation mesh (is a NavMeshSurface on "
                                       "the level and a Terrain under it?)");
                // The start of the next path check. It moves to each task's target in turn, so
                // task 3 is tested from where task 2 ends, not from the start point.
                Vec3 from = start->position();
                std::string fromName = "the start point " + where(from);
                if (navigation.hasMesh())
                    if (auto edge = reachableBorder(navigation, from))
                        problems.push_back(who + ": the navigation mesh leads from " + fromName +
                                           " to the terrain's border at " + where(*edge) +
                                           ", so the wolf can walk off the map (close the level "
                                           "with a ridge, water or cliffs)");
                double totalLimit = 0;
                for (std::size_t t = 0; t < level->tasks.size(); ++t) {
                    const std::string task = who + ", task " + std::to_string(t + 1);
                    if (t >= level->taskTexts.size() || blank(level->taskTexts[t]))
                        problems.push_back(task + " has no story text");
                    // A missing limit is treated as 0, which is reported below and adds nothing to
                    // the total.
                    const float limit =
                        t < level->taskTimeLimits.size() ? level->taskTimeLimits[t] : 0.0f;
                    // Written as a negated comparison so that NaN is caught along with zero and
                    // negative limits.
                    if (!(limit > 0)) problems.push_back(task + " has no time limit");
                    totalLimit += limit;
                    SceneObject* taskObject = level->tasks[t].get();
                    if (taskObject == nullptr) {
                        problems.push_back(task + " names no object");
                        continue;
                    }
                    std::vector<Target> targets = targetsOf(*taskObject);
                    SceneObject* hunted =
                        t < level->taskTargets.size() ? level->taskTargets[t].get() : nullptr;
                    // Points into targets, so it must not be used after the insert below, which
                    // can move the elements. With several marked animals the last one found is
                    // kept, and it serves only for the message.
                    const Target* marked = nullptr;
                    for (const Target& c : targets)
                        if (c.hunted) marked = &c;
                    if (hunted != nullptr) {
                        // Only this animal's death finishes the task: it must be one of the
                        // task's animals, with a health object.
                        const bool inTask = isWithin(*hunted, *taskObject);
                        const bool hasHealth =
                            hunted->getComponent<EnemyHealth>() != nullptr ||
                            hunted->getComponentInChildren<EnemyHealth>() != nullptr;
                        if (!inTask || !hasHealth) {
                            problems.push_back(task + ": taskTargets names " + hunted->path() +
                                               ", expected an animal with an EnemyHealth "
                                               "inside the task's object " +
                                               taskObject->path());
                            // Skipping a faulty task leaves from and fromName as they were, so the
                            // next task is measured from the last target that was accepted.
                            continue;
                        }
                        // If the health is on the named object itself, the parent is the body; if
                        // it was found in a child, the named object already is the body.
                        SceneObject* body = hunted->getComponent<EnemyHealth>() != nullptr &&
                                                    hunted->parent() != nullptr
                                                ? hunted->parent()
                                                : hunted;
                        // Goes to the front because only the first target is checked. The walk may
                        // have listed the same animal already, and that second entry does no harm.
                        targets.insert(targets.begin(), {body->path(), body->position(), true});
                    } else if (marked != nullptr) {
                        problems.push_back(task + ": " + marked->path +
                                           " is marked for the hunt but taskTargets names no "
                                           "animal for this task, so no kill would finish it");
                        continue;
                    }
                    if (targets.empty()) {
                        problems.push_back(task + " (" + taskObject->path() +
                                           ") has neither a goal nor a marked animal");
                        continue;
                    }
                    const Target& target = targets.front();
                    if (navigation.hasMesh() && !navigation.pathDistance(from, target.position))
                        problems.push_back(
                            task + ": " + target.path + " at " + where(target.position) +
                            " cannot be reached along the navigation mesh from " + fromName);
                    // Moves on even when the target was unreachable, so one blocked stretch does
                    // not make the later tasks fail as well.
                    from = target.position;
                    fromName = target.path;
                }
                for (std::size_t t = 0; t < level->cutScenes.size(); ++t) {
                    SceneObject* cut = level->cutScenes[t].get();
                    // Empty entries and cut scenes without a CutSceneShot are allowed; only a shot
                    // with nothing to look at is reported.
                    const auto* shot = cut != nullptr ? cut->getComponent<CutSceneShot>() : nullptr;
                    if (shot != nullptr && shot->focusObject() == nullptr)
                        problems.push_back(who + ", the cut scene after task " +
                                           std::to_string(t + 1) + " (" + cut->path() +
                                           ") has a CutSceneShot that looks at nothing: its "
                                           "focus is empty or gone and no active object is "
                                           "tagged Player");
                }
                // Levels without a recorded time are skipped. The small margin keeps rounding from
                // reporting equal sums: limits of 60 and 50 s accept a best time of 110.0 s, while
                // 112.5 s is reported.
                if (auto b = best.find(n); b != best.end() && totalLimit + 1e-6 < b->second) {
                    char text[160];
                    std::snprintf(text, sizeof text,
                                  ": the time limits add up to %.0f s, less than the autoplay's "
                                  "best time of %.1f s",
                                  totalLimit, b->second);
                    problems.push_back(who + text);
                }
            }
        }
    }
    // SelectedLevel and the store are global state. The store is local to this call, so it is
    // detached before it goes away, and after the World that may still use it while closing down.
    GamePrefs::useStore(nullptr);
    return found;
}

}  // namespace

LevelReport checkLevels(const std::filesystem::path& sceneFile,
                        const std::map<int, double>& bestSeconds) {
    LevelReport report;
    // Starts at 1 so that level 1 is tried at all; the first call then replaces it with the
    // scene's real count. The scene is parsed and built again for each level, so nothing carries
    // over from one to the next.
    int count = 1;
    for (int n = 1; n <= count; ++n) {
        if (!checkOne(sceneFile, n, bestSeconds, report.problems, count)) break;
        report.levels = n;
    }
    // Puts the static selection back to 0, so the last level checked does not stay selected for
    // code that runs later in the process.
    LevelSelection::SelectedLevel = 0;
    return report;
}

std::map<int, double> readBestTimes(const std::filesystem::path& file,
                                    std::vector<std::string>& problems) {
    std::map<int, double> out;
    std::ifstream in(file);
    // Having no file is allowed: the empty map simply means no level's limits are compared with a
    // best time.
    if (!in) return out;
    // With exceptions turned off, broken JSON comes back as a discarded value, which the test
    // below reports together with a wrong shape.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    const auto bad = [&](const std::string& what) {
        // One bad entry rejects the whole file, including the entries already read, so no
        // comparison rests on half a table.
        problems.push_back(file.string() + ": " + what);
        return std::map<int, double>{};
    };
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("levels") ||
        !doc["levels"].is_object())
        return bad("expected {\"levels\": {\"1\": seconds, ...}}");
    for (const auto& [key, value] : doc["levels"].items()) {
        int level = 0;
        // JSON object keys are text, so "3": 84.2 becomes the entry 3 with 84.2 s. stoi throws
        // both for text that does not start with a number and for one too large for an int.
        try {
            level = std::stoi(key);
        } catch (...) {
            return bad("levels/" + key + ": expected a level number");
        }
        if (!value.is_number() || !std::isfinite(value.get<double>()))
            return bad("levels/" + key + ": expected a number of seconds");
        out[level] = value.get<double>();
    }
    return out;
}

}  // namespace tp
