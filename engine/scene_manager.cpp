/*
 * Turns scene files from a build list into the world's current scene. A synchronous load parses
 * and builds inside the call and queues the staged objects; an asynchronous one parses on a worker
 * thread and is built later on the main thread. Both meet in frameStep, run by the PostFrame hook,
 * which finishes asynchronous loads first and queued swaps second. An error in parsing or building
 * is found before the swap, so the current scene stays.
 */
#include "engine/scene_manager.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/trace.h"
#include "engine/world.h"

namespace tp {
namespace {
SceneManager* gCurrent = nullptr;
}

AsyncLoad::~AsyncLoad() {
    // The worker writes into this object through a raw pointer, and destroying a joinable
    // std::thread ends the program, so the parse must finish before the members go.
    if (worker_.joinable()) worker_.join();
}

float AsyncLoad::progress() const {
    // Tested first because a load refused for its index is done without ever being parsed; it
    // reports 1, not 0.
    if (done_) return 1.0f;
    return parsed_ ? 0.9f : 0.0f;
}

SceneManager* SceneManager::current() {
    return gCurrent;
}
void SceneManager::setCurrent(SceneManager* manager) {
    gCurrent = manager;
}

Result<std::vector<std::filesystem::path>> SceneManager::readBuildList(
    const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return Error{file.string() + ": cannot open the build list"};
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        return Error{file.string() + ": not valid JSON (" + std::string(e.what()) + ")"};
    }
    // The order of the tests matters: operator[] with a key throws a type_error on an array, which
    // the handler above does not catch, and would insert a null for a missing key.
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        return Error{file.string() + ": /scenes: expected a list of scene file paths"};
    // The game starts at index 0: a list without scenes has nothing to start.
    if (doc["scenes"].empty())
        return Error{file.string() + ": /scenes: expected at least one scene file path, got none"};
    std::vector<std::filesystem::path> out;
    const auto& scenes = doc["scenes"];
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        if (!scenes[i].is_string())
            return Error{file.string() + ": /scenes/" + std::to_string(i) +
                         ": expected a scene file path"};
        out.push_back(file.parent_path() / scenes[i].get<std::string>());
    }
    return out;
}

SceneManager::SceneManager(World& world, std::vector<std::filesystem::path> buildList,
                           SceneLimits limits)
    : world_(world), buildList_(std::move(buildList)), limits_(limits) {
    hookId_ = world_.addHook(World::Phase::PostFrame, [this] { frameStep(); });
}

SceneManager::~SceneManager() {
    // The hook captures this, so it must be removed before the manager is gone; the world has to
    // outlive the manager.
    world_.removeHook(hookId_);
    if (gCurrent == this) gCurrent = nullptr;
}

Result<std::filesystem::path> SceneManager::pathOf(int index) const {
    if (index < 0 || index >= sceneCount())
        return Error{"no scene with build index " + std::to_string(index) +
                     " (the build list has " + std::to_string(sceneCount()) + ")"};
    return buildList_[static_cast<std::size_t>(index)];
}

Result<void> SceneManager::loadScene(int index) {
    auto path = pathOf(index);
    if (!path) return path.error();
    auto parsed = parseSceneFile(path.value(), limits_);
    if (!parsed) return parsed.error();
    auto staged = buildScene(world_, parsed.value());
    if (!staged) return staged.error();
    // Several loads in one frame all queue and swap in call order, so the last one ends up active.
    pendingSwaps_.push_back({index, std::move(staged.value()), parsed->objectCount()});
    // Outside a frame (start-up, tests) the swap happens now; inside, at the frame's end.
    if (!world_.inFrame()) frameStep();
    return {};
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int index) {
    auto load = std::make_shared<AsyncLoad>();
    load->index_ = index;
    auto path = pathOf(index);
    if (!path) {
        load->done_ = true;
        load->failed_ = true;
        load->error_ = path.error().message;
        logError(load->error_);
        return load;
    }
    AsyncLoad* raw = load.get();
    SceneLimits limits = limits_;
    // A raw pointer suffices because the AsyncLoad destructor joins. A shared_ptr here could be
    // the last one, and the destructor would then run on the worker and join itself.
    load->worker_ = std::thread([raw, p = path.value(), limits] {
        raw->result_.emplace(parseSceneFile(p, limits));
        raw->parsed_ = true;
    });
    asyncLoads_.push_back(load);
    return load;
}

void SceneManager::frameStep() {
    for (auto& load : asyncLoads_) {
        // Once activation is allowed the frame waits for the parse to end, so the scene
        // arrives at the same frame of a fixed-step run however fast the machine parses.
        if (load->done_ || !load->allowSceneActivation) continue;
        if (load->worker_.joinable()) load->worker_.join();
        Result<ParsedScene>& parsed = *load->result_;
        if (!parsed) {
            load->failed_ = true;
            load->error_ = parsed.error().message;
        } else if (auto staged = buildScene(world_, parsed.value()); !staged) {
            load->failed_ = true;
            load->error_ = staged.error().message;
        } else {
            swapIn(load->index_, staged.value(), parsed->objectCount());
        }
        if (load->failed_) logError(load->error_);
        load->done_ = true;
    }
    std::erase_if(asyncLoads_, [](const auto& l) { return l->done_; });
    // Emptied before the walk, so a loadScene call made by a component awoken in swapIn adds to
    // the member and not to the vector being iterated.
    auto swaps = std::move(pendingSwaps_);
    pendingSwaps_.clear();
    for (auto& s : swaps)
        swapIn(s.index, s.staged, s.objects);
}

void SceneManager::swapIn(int index, StagedScene& staged, std::size_t objectCount) {
    std::vector<SceneObject*> leaving;
    for (SceneObject* root : world_.roots())
        if (!root->survivesLoads()) leaving.push_back(root);
    world_.destroyImmediate(leaving);
    // Set before adoptScene, so awake and onEnable code already reads the new index.
    active_ = index;
    trace().emit("scene_loaded",
                 {{"index", index},
                  {"file", buildList_[static_cast<std::size_t>(index)].filename().string()},
                  {"objects", static_cast<std::int64_t>(objectCount)}});
    adoptScene(world_, staged);
}

}  // namespace tp
