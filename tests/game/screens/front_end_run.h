// A front-end run for tests: the shipped build list and scenes from content/, loaded through
// the scene manager into a world stepped at a fixed 1/60 s, with the real SQLite store and
// analytics queue in a temp dir, null audio knowing the shipped clip lengths, the simulated ad
// network and the desktop device (links go to a recording launcher instead of xdg-open).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "apps/common/component_types.h"
#include "backends/local_analytics/local_analytics.h"
#include "backends/null_audio/null_audio.h"
#include "backends/posix_device/posix_device.h"
#include "backends/sim_ad_network/sim_ad_network.h"
#include "backends/sqlite_store/sqlite_store.h"
#include "engine/ad_services.h"
#include "engine/audio_listener.h"
#include "engine/audio_source.h"
#include "engine/device_services.h"
#include "engine/scene_manager.h"
#include "engine/trace.h"
#include "engine/ui/button.h"
#include "engine/ui/register_ui.h"
#include "engine/world.h"
#include "game/ads/mob_ads_network.h"
#include "game/analytics/analytics.h"
#include "game/front_end/bgm_loop.h"
#include "game/front_end/level_selection.h"
#include "game/register_game_types.h"
#include "game/saved_state/game_prefs.h"
#include "tests/support/temp_dir.h"

namespace tp {

struct FrontEndRun {
    using Prefs = std::map<std::string, int>;

    const std::filesystem::path content = TP_CONTENT_DIR;
    test::TempDir tempDir;
    std::filesystem::path dir = tempDir.path();
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<LocalAnalytics> analytics;
    std::unique_ptr<SimAdNetwork> ads;
    NullAudio audio;
    AudioDeviceScope audioScope{audio};
    PosixDevice device{{TP_CONTENT_DIR}};
    std::vector<std::string> opened;  // links handed to the desktop
    int openerStatus = 0;             // how the stand-in opener exits: 0 opened the link
    TraceRecorder trace;
    std::unique_ptr<World> world;
    std::unique_ptr<SceneManager> scenes;
    bool backPending = false;

    // Stores the given keys, then starts the game in the main menu.
    explicit FrontEndRun(const Prefs& prefs = {}, bool launchNow = true) {
        // Every type the shipped scenes use, as the game registers them.
        registerAllComponentTypes();
        std::ifstream clips(content / "sounds.json");
        const nlohmann::json table = nlohmann::json::parse(clips);
        for (const auto& [name, seconds] : table.at("clips").items())
            audio.registerClip(name, seconds.get<double>());
        device.forceReachability(Reachability::LocalNetwork);
        device.setLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return std::optional<int>(openerStatus);
        });
        setDevice(&device);
        openServices();
        for (const auto& [key, value] : prefs)
            store->setInt(key, value);
        if (launchNow) launch();
    }
    ~FrontEndRun() {
        shutDown();
        setDevice(nullptr);
    }

    // The game is closed and started again on the same data folder.
    void restart() {
        shutDown();
        openServices();
        launch();
    }

    // A fresh world in the main menu, as the app starts one.
    void launch() {
        LevelSelection::SelectedLevel = 0;
        BGMLoop::activeScene = 0;
        MobAdsNetwork::isBannerCreated = false;
        AudioListener::setPaused(false);
        world = std::make_unique<World>();
        attachAudio(*world);
        attachDevice(*world);
        world->addHook(World::Phase::PreFrame, [this] {
            if (backPending) world->input().backPressed = true;
            backPending = false;
        });
        auto list = SceneManager::readBuildList(content / "build_list.json");
        ASSERT_TRUE(list) << list.error().message;
        scenes = std::make_unique<SceneManager>(*world, list.value());
        SceneManager::setCurrent(scenes.get());
        auto loaded = scenes->loadScene(0);
        ASSERT_TRUE(loaded) << loaded.error().message;
    }

    // Goes straight to a screen the way a back button does (a synchronous load) with the
    // main menu's lasting objects in place; the menu itself never runs a frame.
    void enter(int index) {
        auto loaded = scenes->loadScene(index);
        ASSERT_TRUE(loaded) << loaded.error().message;
        frames(1);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world->step(1.0 / 60.0);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // Steps until the scene is in place; the background parse takes real time, so the loop
    // gives the loader thread a moment between frames. Returns the simulated seconds it took.
    double untilScene(int index, double maxSeconds = 30) {
        const double begin = world->time().realTime;
        while (scenes->activeSceneIndex() != index && world->time().realTime - begin < maxSeconds) {
            world->step(1.0 / 60.0);
            if (world->time().realTime - begin > 2.9)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(scenes->activeSceneIndex(), index);
        return world->time().realTime - begin;
    }
    void pressBack() {
        backPending = true;
        frames(1);
    }

    SceneObject* at(const std::string& path) const { return world->findByPath(path); }
    bool active(const std::string& path) const {
        SceneObject* o = at(path);
        return o != nullptr && o->activeInHierarchy();
    }
    template <class T>
    T* component(const std::string& path) const {
        SceneObject* o = at(path);
        return o != nullptr ? o->getComponent<T>() : nullptr;
    }
    // Clicks the Button at the path as the pointer or an input script does.
    bool click(const std::string& path) {
        auto* button = component<Button>(path);
        EXPECT_NE(button, nullptr) << path;
        return button != nullptr && button->click();
    }
    bool interactable(const std::string& path) const {
        auto* button = component<Button>(path);
        return button != nullptr && button->interactable();
    }

    int count(std::string_view ev) const { return static_cast<int>(trace.named(ev).size()); }
    int soundsFrom(const std::string& source) const {
        int n = 0;
        for (const auto& e : trace.named("sound_played"))
            if (e.text("source") == source) ++n;
        return n;
    }
    std::vector<std::string> analyticsKinds() const {
        std::vector<std::string> out;
        for (const auto& e : trace.named("analytics"))
            out.push_back(e.text("kind"));
        return out;
    }
    std::vector<std::string> designIds() const {
        std::vector<std::string> out;
        for (const auto& e : trace.named("analytics"))
            if (e.text("kind") == "design") out.push_back(e.text("id"));
        return out;
    }

  private:
    void openServices() {
        store = SqliteStore::open(dir);
        GamePrefs::useStore(store.get());
        analytics = std::make_unique<LocalAnalytics>(dir);
        Analytics::useService(analytics.get());
        ads = std::make_unique<SimAdNetwork>();
        setAdSdk(ads.get());
    }
    void shutDown() {
        SceneManager::setCurrent(nullptr);
        scenes.reset();
        world.reset();
        setAdSdk(nullptr);
        ads.reset();
        Analytics::useService(nullptr);
        analytics.reset();
        GamePrefs::useStore(nullptr);
        store.reset();
        AudioListener::setPaused(false);
    }
};

}  // namespace tp
