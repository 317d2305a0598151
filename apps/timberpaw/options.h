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
    bool headless = false;
    bool analyticsDump = false;
    std::optional<std::string> dataDir;
    double seconds = 10.0;  // simulated seconds of a headless run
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
};

// Parses argv (without argv[0]). A bad command line returns one clear message.
Result<Options> parseOptions(const std::vector<std::string>& args);

std::string usageText();

}  // namespace tp
