#include "apps/timberpaw/game_loop.h"

#include <chrono>
#include <thread>

#include "apps/timberpaw/game_window.h"
#include "apps/timberpaw/screenshot.h"
#include "engine/animation/pose_viewing.h"
#include "engine/time.h"
#include "engine/world.h"

namespace tp {

namespace {

std::optional<ScreenshotRequest> screenshotOf(const Options& options) {
    if (!options.screenshot) return std::nullopt;
    return ScreenshotRequest{*options.screenshot, options.screenshotAt, options.width,
                             options.height};
}

}  // namespace

Result<std::int64_t> runGameLoop(const Options& options, GameLoop& loop) {
    World& world = loop.world;
    const std::optional<ScreenshotRequest> shot = screenshotOf(options);
    if (loop.window != nullptr) {
        WindowRun run;
        // A window plays on until it is closed, unless a length was asked for.
        run.seconds = options.secondsGiven ? options.seconds : -1;
        run.screenshot = shot;
        run.fixedStep = options.fixedStep;
        run.dataDir = loop.dataDir;
        return loop.window->play(world, loop.device, loop.ads, run);
    }

    // Headless, nobody sees the animals' parts unless a picture is taken.
    const PoseViewingScope viewing(shot ? PoseViewing::ByDistance : PoseViewing::Nobody);
    FixedClock clock(options.fixedStep);
    std::int64_t frames = 0;
    if (options.realtime && !shot) {
        // Same fixed steps, but each frame waits for the wall clock to catch up.
        const auto begin = std::chrono::steady_clock::now();
        while (!world.quitRequested() && world.time().realTime + 1e-9 < options.seconds) {
            world.step(clock.nextFrameSeconds());
            ++frames;
            std::this_thread::sleep_until(begin +
                                          std::chrono::duration<double>(world.time().realTime));
        }
        return frames;
    }
    if (options.realtimeLimit > 0 && !shot) {
        // As fast as the machine goes, until the simulated or the wall-clock time is up.
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(options.realtimeLimit);
        while (!world.quitRequested() && world.time().realTime + 1e-9 < options.seconds &&
               std::chrono::steady_clock::now() < end) {
            world.step(clock.nextFrameSeconds());
            ++frames;
        }
        return frames;
    }
    frames = world.runFor(clock, shot ? shot->at : options.seconds);
    if (shot) {
        auto captured = captureOffscreen(world, &loop.ads, loop.contentDir, *shot);
        if (!captured) return captured.error();
    }
    return frames;
}

}  // namespace tp
