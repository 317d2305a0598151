// The length of every sound clip the content names, read from content/sounds.json, so the
// null audio device keeps exact playing state without the sounds themselves.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "engine/result.h"

namespace tp {

// {"clips": {"click": 0.12, ...}}: clip name -> seconds (positive, finite).
Result<std::map<std::string, double>> readClipTable(const std::filesystem::path& file);

}  // namespace tp
