// The scene-link check of timberpaw-check: every loading panel (a LoadScreen) of a scene must
// load a scene of the build list. A build index outside the list would leave the player on a
// loading screen that never ends, so the checker refuses it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tp {

// One complete sentence per LoadScreen whose sceneToLoad is not a build index of a list of
// sceneCount scenes, naming the scene file, the JSON path of the field and the panel's object
// path. A file that cannot be read gives no sentences: the scene validation reports it.
std::vector<std::string> checkSceneLinks(const std::filesystem::path& sceneFile,
                                         const std::string& label, int sceneCount);

}  // namespace tp
