// Reads a JSON text the game did not write itself (scene files, clip sets) within limits, so
// a hostile or broken file gives one clear error instead of a crash or an exhausted stack.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/result.h"

namespace tp {

struct JsonTextLimits {
    std::size_t maxBytes;
    int maxDepth;      // nesting of arrays and objects
    const char* kind;  // "scene files", "clip files": names the limit in the error
};

// Errors: "<label>: /: file is N bytes; <kind> may hold at most M", "<label>: /: nested more
// than D levels deep", "<label>: line L, column C: not valid JSON (...)".
Result<nlohmann::json> parseJsonText(std::string_view text, const std::string& label,
                                     const JsonTextLimits& limits);

}  // namespace tp
