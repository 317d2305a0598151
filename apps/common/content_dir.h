// Where the game's content lives: the folder holding "build_list.json" with the scenes, the
// animation clips, sounds.json, the privacy page, the fonts when shipped and autoplay_best.json.
// Every program finds it the same way, so a build copied or installed anywhere reads its own
// content and never the source tree it was built from:
//   1. "content" beside the executable: a build copied into a folder of its own;
//   2. the data folder of the install prefix seen from the executable, "../share/timberpaw"
//      from "<prefix>/bin": an installed game, wherever the prefix was moved;
//   3. "<prefix>/share/timberpaw" of the prefix the build was configured for;
//   4. the source tree's content folder: a developer's build run where it was built.
#pragma once

#include <filesystem>
#include <vector>

#include "engine/result.h"

namespace tp {

// The folders looked at for the program at `executable`, in order.
std::vector<std::filesystem::path> contentCandidates(const std::filesystem::path& executable);

// The first candidate for the running program (/proc/self/exe) that holds "build_list.json", or
// an Error listing every folder looked at.
Result<std::filesystem::path> findContentDir();

}  // namespace tp
