// The timberpaw command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/result.h"

namespace tp {

struct Options {
    bool help = false;
    bool headless = false;  // no window even when a display is there
    bool analyticsDump = false;
    std::optional<std::string> dataDir;
    double seconds = 10.0;      // simulated seconds of a headless run
    bool secondsGiven = false;  // --seconds was on the command line: a window closes then too
    double fixedStep = 1.0 / 60.0;
    std::uint64_t seed = 1;
    std::optional<int> scene;  // default: the gameplay scene with --level, else 0
    std::optional<int> level;  // 1..10
    std::optional<int> wolf;   // 0..3
    bool trace = false;
    bool realtime = false;  // pace headless frames to the wall clock
    std::optional<std::string> traceFile;
    std::optional<std::string> inputScript;
    // The simulated ad network: share of ad requests filled (0..1), whether a loaded video
    // fails to show, and whether the viewer closes videos early.
    double adFill = 1.0;
    bool adFailShow = false;
    bool adCloseEarly = false;
    std::optional<std::string> network;  // "none" or "local": forces internet reachability
    // --url-opener PROGRAM: the program that opens links instead of xdg-open, also in headless
    // and screenshot runs (which otherwise start none and count every accepted link as opened).
    std::optional<std::string> urlOpener;
    // --screenshot FILE --at S: run the fixed-step simulation to simulated second S, write that
    // frame as a PNG and exit. Both are given or neither.
    std::optional<std::string> screenshot;
    double screenshotAt = 0;
    // --autoplay [all|loop]: the bot plays (apps/autoplay/autoplay_bot.h): "one" the level of
    // --level, "all" the ten from the main menu, "loop" the ten again and again. Without
    // --seconds an autoplay run goes on until the bot is done (at most 7200 simulated seconds).
    std::optional<std::string> autoplay;
    // --record-input FILE: the autoplay's input written as an input script.
    std::optional<std::string> recordInput;
    // --realtime-limit S: end the run after S seconds of wall-clock time (0: no limit).
    double realtimeLimit = 0;
    // --size WxH: the window's first size and the screenshot's size, in pixels (64..8192).
    int width = 1280;
    int height = 720;
};

// Parses argv (without argv[0]). A bad command line returns one clear message.
Result<Options> parseOptions(const std::vector<std::string>& args);

std::string usageText();

}  // namespace tp
