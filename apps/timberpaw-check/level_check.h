// The level check of timberpaw-check: plays no level, but wakes each level of a gameplay scene
// the way the game does (the scene loaded with the level chosen, its terrain, forest, water and
// navigation mesh made) and checks what a level needs to be finishable:
//   - its start point, at least one task, and a story text for every task;
//   - a time limit above 0 for every task and, when the autoplay's best times are known, a
//     total limit no shorter than the autoplay's best time for the level;
//   - for every task a goal or a marked animal, reachable along the navigation mesh from the
//     start point (the first task) or from the previous task's target;
//   - for every cut scene with a CutSceneShot something to look at: its focus, or else the
//     active object tagged "Player";
//   - that the navigation mesh leads from the start point to no point just inside the
//     terrain's border (sampled every 10 m along each side): the level is closed.
// A scene without a GamePlayReferences registry has no levels and passes.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tp {

struct LevelReport {
    int levels = 0;                     // levels checked
    std::vector<std::string> problems;  // one complete sentence each, naming the scene
};

// bestSeconds: the autoplay's best time per level number (may be empty).
LevelReport checkLevels(const std::filesystem::path& sceneFile,
                        const std::map<int, double>& bestSeconds);

// Reads {"levels": {"1": seconds, ...}} as written by the autoplay; a missing file gives an
// empty map, a broken one a problem in problems.
std::map<int, double> readBestTimes(const std::filesystem::path& file,
                                    std::vector<std::string>& problems);

}  // namespace tp
