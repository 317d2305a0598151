// timberpaw: the game. It opens a window when it can (apps/timberpaw/game_window.h); headless
// runs use a fixed step, null devices and an optional input script; both share every line of
// game code.
#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/autoplay/autoplay_bot.h"
#include "apps/common/clip_table.h"
#include "apps/common/component_types.h"
#include "apps/common/content_dir.h"
#include "apps/common/data_dir.h"
#include "apps/timberpaw/game_loop.h"
#include "apps/timberpaw/game_window.h"
#include "apps/timberpaw/input_player.h"
#include "apps/timberpaw/options.h"
#include "backends/bullet_physics/bullet_physics.h"
#include "backends/detour_navigation/detour_navigation.h"
#include "backends/local_analytics/local_analytics.h"
#include "backends/null_audio/null_audio.h"
#include "backends/openal_audio/openal_audio.h"
#include "backends/posix_device/posix_device.h"
#include "backends/sim_ad_network/sim_ad_network.h"
#include "backends/sqlite_store/sqlite_store.h"
#include "engine/ad_services.h"
#include "engine/animation/clip_library.h"
#include "engine/audio_listener.h"
#include "engine/device_services.h"
#include "engine/file_link.h"
#include "engine/input/current_joystick.h"
#include "engine/input/input_joystick.h"
#include "engine/log.h"
#include "engine/navigation/current_navigation.h"
#include "engine/physics/physics_system.h"
#include "engine/printable_text.h"
#include "engine/random.h"
#include "engine/safe_file.h"
#include "engine/scene_manager.h"
#include "engine/trace.h"
#include "engine/ui/layout.h"
#include "engine/ui/screen.h"
#include "engine/world.h"
#include "game/analytics/analytics.h"
#include "game/front_end/level_selection.h"
#include "game/saved_state/game_prefs.h"

namespace {

// Build index of the gameplay scene.
constexpr int kGameplayScene = 3;
// The page a tap on the simulated network's native ad opens, in the content folder.
constexpr const char* kAdvertiserPage = "ads/simulated-advertiser.html";

// Counts trace events by name for the closing summary.
struct TraceSummary {
    std::map<std::string, int> counts;
    int listener;
    TraceSummary()
        : listener(tp::trace().addListener([this](const tp::TraceEvent& e) { ++counts[e.ev]; })) {}
    ~TraceSummary() { tp::trace().removeListener(listener); }
    std::string text() const {
        std::string out;
        for (const auto& [name, n] : counts)
            out += (out.empty() ? "" : ", ") + name + " " + std::to_string(n);
        return out.empty() ? "none" : out;
    }
};

int run(const tp::Options& options) {
    const std::filesystem::path dataDir =
        options.dataDir ? std::filesystem::path(*options.dataDir) : tp::defaultDataDir();

    if (options.analyticsDump) {
        auto lines = tp::LocalAnalytics::dumpEvents(dataDir);
        if (!lines) {
            std::fprintf(stderr, "timberpaw: %s\n", tp::printable(lines.error().message).c_str());
            return 1;
        }
        for (const auto& line : *lines)
            std::cout << line << '\n';
        return 0;
    }

    // Files named on the command line are made before anything runs, so a path that cannot be
    // written is a bad command line, said once.
    std::unique_ptr<tp::StreamedFile> traceFile, recording;
    if (options.traceFile) {
        auto made = tp::StreamedFile::create(*options.traceFile);
        if (!made) {
            std::fprintf(stderr, "timberpaw: the trace file: %s\n",
                         tp::printable(made.error().message).c_str());
            return 2;
        }
        traceFile = std::move(made.value());
    }
    if (options.recordInput) {
        auto made = tp::StreamedFile::create(*options.recordInput);
        if (!made) {
            std::fprintf(stderr, "timberpaw: the input recording: %s\n",
                         tp::printable(made.error().message).c_str());
            return 2;
        }
        recording = std::move(made.value());
        *recording << "# The autoplay's input, recorded by --record-input.\n";
    }
    if (traceFile) {
        tp::trace().setOutput(traceFile.get());
    } else if (options.trace) {
        tp::trace().setOutput(&std::cout);
        // Keep stdout pure JSON lines: log lines reach the trace as "log" events instead.
    }
    TraceSummary summary;
    int logSink = tp::addLogSink([](tp::LogLevel level, std::string_view text) {
        tp::trace().emit("log", {{"level", tp::logLevelName(level)}, {"text", std::string(text)}});
    });

    std::vector<tp::InputAction> script;
    if (options.inputScript) {
        auto parsed = tp::readInputScript(*options.inputScript);
        if (!parsed) {
            std::fprintf(stderr, "timberpaw: %s\n", tp::printable(parsed.error().message).c_str());
            tp::removeLogSink(logSink);
            tp::trace().setOutput(nullptr);
            return 2;
        }
        script = std::move(parsed.value());
    }

    // Made here, private, before the store and the caches go into it. A folder that cannot be
    // made is the store's to report: the game still runs without keeping progress.
    (void)tp::makePrivateFolder(dataDir);

    tp::rng().reseed(options.seed);
    tp::registerAllComponentTypes();

    auto store = tp::SqliteStore::open(dataDir);
    GamePrefs::useStore(store.get());
    tp::LocalAnalytics analytics(dataDir);
    Analytics::useService(&analytics);
    if (options.wolf) GamePrefs::setPlayer(*options.wolf);
    if (options.level) LevelSelection::SelectedLevel = *options.level;
    // --level goes straight to the gameplay scene unless another scene is asked for.
    const int firstScene = options.scene.value_or(options.level ? kGameplayScene : 0);

    // Scenes, clips, sounds, fonts and pages all come from this one folder.
    const auto found = tp::findContentDir();
    if (!found) {
        std::fprintf(stderr, "timberpaw: %s\n", found.error().message.c_str());
        Analytics::useService(nullptr);
        GamePrefs::useStore(nullptr);
        tp::removeLogSink(logSink);
        tp::trace().setOutput(nullptr);
        return 1;
    }
    const std::filesystem::path content = found.value();
    tp::setAnimationContentDir(content);
    // The window opens unless the run is headless; without a display (or OpenGL 3.3) the same
    // run goes on headless, and says so once.
    std::unique_ptr<tp::GameWindow> window;
    if (!options.headless) {
        auto opened = tp::GameWindow::open(content, options.width, options.height,
                                           /*resizable=*/!options.screenshot);
        if (opened) {
            window = std::move(opened.value());
        } else {
            std::fprintf(stderr, "timberpaw: %s; running headless instead\n",
                         tp::printable(opened.error().message).c_str());
        }
    }
    // The UI is laid out on the window's drawable, or on the screenshot's size.
    tp::ScaledScreen shotScreen(options.width, options.height);
    std::optional<tp::ScreenScope> screenScope;
    if (window) {
        screenScope.emplace(window->screen());
    } else if (options.screenshot) {
        screenScope.emplace(shotScreen);
    }

    // Headless runs keep the exact audio state without a sound card; the window plays through
    // the sound card when one opens. Screenshot runs stay silent.
    tp::NullAudio audio;
    auto clips = tp::readClipTable(content / "sounds.json");
    if (clips) {
        for (const auto& [name, seconds] : *clips)
            audio.registerClip(name, seconds);
    } else {
        tp::logWarning(clips.error().message);
    }
    std::unique_ptr<tp::OpenAlAudio> speakers;
    if (window && !options.screenshot)
        speakers = tp::OpenAlAudio::open(clips ? *clips : tp::OpenAlAudio::ClipTable{});
    tp::AudioDeviceScope audioScope(speakers ? static_cast<tp::AudioDevice&>(*speakers) : audio);
    // Links may open only inside the game's own folders.
    tp::PosixDevice desktop({content});
    if (options.urlOpener) {
        desktop.setOpener(*options.urlOpener);
    } else if (!window || options.screenshot) {
        // A headless or screenshot run never starts the desktop's link handler: every accepted
        // link counts as opened, and the trace still shows it.
        desktop.setLauncher([](const std::vector<std::string>&) { return std::optional<int>(0); });
    }
    if (options.network)
        desktop.forceReachability(*options.network == "none" ? tp::Reachability::None
                                                             : tp::Reachability::LocalNetwork);
    tp::setDevice(&desktop);
    // Ads come from the simulated local network: nothing leaves the machine.
    tp::SimAdSettings adSettings;
    // A tap on the native ad opens the simulated advertiser's page shipped with the game.
    {
        std::error_code ec;
        const auto page = std::filesystem::weakly_canonical(content / kAdvertiserPage, ec);
        if (!ec) adSettings.nativeContent.clickUrl = tp::fileLink(page);
    }
    adSettings.fill = {options.adFill, options.adFill, options.adFill, options.adFill};
    adSettings.failToShow = options.adFailShow;
    adSettings.viewer =
        options.adCloseEarly ? tp::SimViewer::CloseEarly : tp::SimViewer::WatchToEnd;
    tp::SimAdNetwork ads(adSettings, options.seed);
    tp::setAdSdk(&ads);
    tp::BulletPhysics physics;
    tp::PhysicsWorldScope physicsScope(physics);
    // Every run, headless too, walks its animals on a navmesh; meshes are cached per level.
    tp::DetourNavigation navigation;
    tp::NavigationScope navigationScope(navigation);
    tp::setNavigationCacheDir(dataDir / "navmesh");

    int status = 0;
    {
        tp::World world;
        tp::attachAudio(world);
        tp::attachPhysics(world);
        tp::attachNavigation(world);
        tp::attachDevice(world);
        // The exit confirmation asks the device to quit; the loop ends at the next frame.
        world.addHook(tp::World::Phase::PreFrame, [&world, &desktop] {
            if (desktop.quitRequested()) world.quit();
        });
        tp::InputJoystick stick(world, tp::InputJoystick::Gate::PlayerControls);
        tp::JoystickScope stickScope(stick);
        auto buildList = tp::SceneManager::readBuildList(content / "build_list.json");
        if (!buildList) {
            tp::logError(buildList.error().message);
            status = 1;
        } else if (const auto count = static_cast<int>(buildList->size()); firstScene >= count) {
            // Only --scene can ask for an index past the list: a bad command line.
            std::fprintf(stderr, "timberpaw: --scene %d: the build list has %d scenes, 0 to %d\n",
                         firstScene, count, count - 1);
            status = 2;
        } else {
            tp::SceneManager scenes(world, std::move(buildList.value()));
            tp::SceneManager::setCurrent(&scenes);
            if (auto loaded = scenes.loadScene(firstScene); !loaded) {
                tp::logError(loaded.error().message);
                status = 1;
            } else {
                tp::InputPlayer player(world, std::move(script));
                std::optional<tp::AutoplayBot> bot;
                if (options.autoplay) {
                    bot.emplace(world, *options.autoplay == "all"    ? tp::AutoplayBot::Mode::All
                                       : *options.autoplay == "loop" ? tp::AutoplayBot::Mode::Loop
                                                                     : tp::AutoplayBot::Mode::One);
                    // One line per level as it ends; on stderr when stdout carries the trace.
                    FILE* out = options.trace && !options.traceFile ? stderr : stdout;
                    if (recording) bot->recordInputTo(recording.get());
                    bot->setOnResult([out](const tp::AutoplayBot::LevelResult& r) {
                        std::fprintf(out, "%s\n", tp::AutoplayBot::summaryLine(r).c_str());
                        std::fflush(out);
                    });
                }
                tp::GameLoop loop{world, desktop, ads, content, dataDir, window.get()};
                std::int64_t frames = 0;
                if (auto played = tp::runGameLoop(options, loop); played) {
                    frames = *played;
                    if (options.screenshot)
                        std::fprintf(stderr, "timberpaw: screenshot written to %s\n",
                                     tp::printable(*options.screenshot).c_str());
                } else {
                    std::fprintf(stderr, "timberpaw: %s\n",
                                 tp::printable(played.error().message).c_str());
                    status = 3;
                }
                if (bot) {
                    bot->finish();
                    const auto& results = bot->results();
                    const bool allDone =
                        !results.empty() &&
                        std::all_of(results.begin(), results.end(),
                                    [](const auto& r) { return r.result == "complete"; });
                    // A screenshot run stops the bot midway on purpose.
                    if (!allDone && status == 0 && !options.screenshot) status = 1;
                }
                if (!world.quitRequested()) world.quit();
                std::fprintf(stderr, "timberpaw: %lld frames, %.2f simulated seconds; trace: %s\n",
                             static_cast<long long>(frames), world.time().realTime,
                             summary.text().c_str());
            }
            tp::SceneManager::setCurrent(nullptr);
        }
    }
    tp::setAdSdk(nullptr);
    tp::setDevice(nullptr);
    Analytics::useService(nullptr);
    GamePrefs::useStore(nullptr);
    tp::removeLogSink(logSink);
    tp::trace().setOutput(nullptr);
    for (auto* file : {&traceFile, &recording}) {
        if (*file == nullptr) continue;
        if (auto closed = (*file)->close(); !closed) {
            std::fprintf(stderr, "timberpaw: %s\n", tp::printable(closed.error().message).c_str());
            if (status == 0) status = 3;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Saves, caches, screenshots and traces are the player's own: folders 0700 and files 0600
    // whatever umask the game was started with (SQLite's files included).
    ::umask(077);
    std::vector<std::string> args(argv + 1, argv + argc);
    auto options = tp::parseOptions(args);
    if (!options) {
        std::fprintf(stderr, "timberpaw: %s\n", tp::printable(options.error().message).c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(tp::usageText().c_str(), stdout);
        return 0;
    }
    return run(options.value());
}
