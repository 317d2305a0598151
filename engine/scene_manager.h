// The scene manager: a build list of scene files, loaded by build index.
//
// Loading replaces every root object except those marked to survive loads. A synchronous load
// parses and builds at once and swaps at the end of the current frame (at once outside a
// frame); an asynchronous load parses on a worker thread, reports progress, and builds and
// swaps on the main thread at the end of the first frame in which activation is allowed,
// waiting there for the parse if it is still running, so a fixed-step run gets the new scene
// at the same frame on every machine. Either way a bad file leaves the
// current scene as it was and reports one clear error.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/result.h"
#include "engine/scene_data.h"

namespace tp {

class World;

// An asynchronous load in progress. progress() is 0 while parsing, 0.9 once parsed and waiting
// for activation, 1 when the new scene is in place (or the load failed: see failed()).
class AsyncLoad {
  public:
    ~AsyncLoad();
    float progress() const;
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    // While false, a parsed scene waits; setting it lets the next frame activate the scene.
    bool allowSceneActivation = true;
    int buildIndex() const { return index_; }

  private:
    friend class SceneManager;
    int index_ = -1;
    std::thread worker_;
    std::atomic<bool> parsed_{false};
    std::optional<Result<ParsedScene>> result_;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
};

class SceneManager {
  public:
    // Reads a build list file: {"scenes": ["scenes/main_menu.json", ...]}, paths relative to
    // the list's folder. A list without any scene is an error: the game starts at index 0.
    static Result<std::vector<std::filesystem::path>> readBuildList(
        const std::filesystem::path& file);

    SceneManager(World& world, std::vector<std::filesystem::path> buildList,
                 SceneLimits limits = {});
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The manager of the running game, for components (set by the app; may be null in tests).
    static SceneManager* current();
    static void setCurrent(SceneManager* manager);

    const std::vector<std::filesystem::path>& buildList() const { return buildList_; }
    int sceneCount() const { return static_cast<int>(buildList_.size()); }
    // Build index of the scene in place, -1 before the first load.
    int activeSceneIndex() const { return active_; }

    Result<void> loadScene(int index);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int index);

  private:
    void frameStep();
    void swapIn(int index, StagedScene& staged, std::size_t objectCount);
    Result<std::filesystem::path> pathOf(int index) const;

    World& world_;
    std::vector<std::filesystem::path> buildList_;
    SceneLimits limits_;
    int active_ = -1;
    int hookId_ = 0;
    struct PendingSwap {
        int index;
        StagedScene staged;
        std::size_t objects;
    };
    std::vector<PendingSwap> pendingSwaps_;
    std::vector<std::shared_ptr<AsyncLoad>> asyncLoads_;
};

}  // namespace tp
