// timberpaw-check: loads the build list of a content folder and validates every scene in it
// (parse and build against every registered component type, then discard), so broken scene
// data is caught before the game runs it. Every loading panel must load a scene of the list
// (apps/timberpaw-check/scene_links.h). The levels of a gameplay scene are then woken one by
// one and checked for what finishing them needs (apps/timberpaw-check/level_check.h), with the
// autoplay's best times from DIR/autoplay_best.json when that file is there.
//
//   timberpaw-check [--content DIR]
//
// Prints "ok  <scene> (<n> objects)" per good scene and "ok  <scene>: <n> levels" per scene
// with good levels on stdout, then "unused  <type>: <reason>" for every registered component
// type that no scene places (or "unused types: none"), and each error on stderr. The reasons
// come from DIR/unplaced_types.json; when that file is there, a type it does not explain is an
// error (apps/timberpaw-check/type_use.h).
// Exit status: 0 when every scene is valid, 1 when any is not (or the build list is bad),
// 2 on a bad command line.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "apps/common/component_types.h"
#include "apps/common/content_dir.h"
#include "apps/timberpaw-check/level_check.h"
#include "apps/timberpaw-check/scene_links.h"
#include "apps/timberpaw-check/type_use.h"
#include "engine/animation/clip_library.h"
#include "engine/log.h"
#include "engine/printable_text.h"
#include "engine/reflection.h"
#include "engine/scene_data.h"
#include "engine/scene_manager.h"

namespace {

constexpr int kAllValid = 0;
constexpr int kInvalidContent = 1;
constexpr int kBadCommandLine = 2;

constexpr const char* kUsage =
    "usage: timberpaw-check [--content DIR]\n"
    "Validates every scene listed in DIR/build_list.json.\n"
    "DIR defaults to the game's content: content/ beside this program, else the install\n"
    "prefix's share/timberpaw, else the source tree's content folder.\n"
    "Exit status: 0 all scenes valid, 1 some scene or the build list is bad, 2 bad usage.\n";

// The content folder every program finds (apps/common/content_dir.h).
std::filesystem::path defaultContentDir() {
    auto found = tp::findContentDir();
    return found ? found.value() : std::filesystem::path(TP_CONTENT_DIR);
}

// How the report names a scene: relative to the content folder, as the build list does.
std::string sceneLabel(const std::filesystem::path& scene, const std::filesystem::path& content) {
    std::filesystem::path relative = scene.lexically_relative(content);
    return relative.empty() ? scene.string() : relative.generic_string();
}

// Prints the registered component types that no scene places, each with its reason; returns
// true when the content leaves one unexplained (see apps/timberpaw-check/type_use.h).
bool reportTypeUse(const std::vector<std::filesystem::path>& scenes,
                   const std::filesystem::path& content) {
    const tp::TypeUseReport report =
        tp::checkTypeUse(tp::types().names(), scenes, content / "unplaced_types.json");
    if (report.unplaced.empty()) std::cout << "unused types: none\n";
    for (const tp::UnplacedType& t : report.unplaced) {
        std::cout << "unused  " << t.name;
        if (!t.reason.empty()) std::cout << ": " << t.reason;
        std::cout << "\n";
    }
    // The list first, then what is wrong with it, also when both go to one stream.
    std::cout << std::flush;
    for (const std::string& problem : report.problems)
        tp::logError(problem);
    return !report.problems.empty();
}

int check(const std::filesystem::path& content) {
    auto buildList = tp::SceneManager::readBuildList(content / "build_list.json");
    if (!buildList) {
        tp::logError(buildList.error().message);
        return kInvalidContent;
    }
    tp::registerAllComponentTypes();
    // The levels are woken with their animals, whose clips come from this content folder too.
    tp::setAnimationContentDir(content);
    int bad = 0;
    for (const auto& scene : buildList.value()) {
        const std::string label = tp::printable(sceneLabel(scene, content));
        auto result = tp::validateSceneFile(scene);
        const std::vector<std::string> links =
            result ? tp::checkSceneLinks(scene, label, static_cast<int>(buildList->size()))
                   : std::vector<std::string>{};
        if (result && !links.empty()) {
            std::cout << "BAD " << label << ": " << links.size()
                      << " loading panels with an unknown scene\n";
            for (const std::string& problem : links)
                tp::logError(problem);
            ++bad;
        } else if (result) {
            std::cout << "ok  " << label << " (" << result.value() << " objects)\n";
            std::vector<std::string> problems;
            const auto best = tp::readBestTimes(content / "autoplay_best.json", problems);
            tp::LevelReport levels = tp::checkLevels(scene, best);
            problems.insert(problems.end(), levels.problems.begin(), levels.problems.end());
            for (const std::string& problem : problems)
                tp::logError(problem);
            if (!problems.empty()) {
                std::cout << "BAD " << label << ": " << problems.size() << " level problems\n";
                ++bad;
            } else if (levels.levels > 0) {
                std::cout << "ok  " << label << ": " << levels.levels << " levels\n";
            }
        } else {
            std::cout << "BAD " << label << "\n";
            tp::logError(result.error().message);
            ++bad;
        }
    }
    if (reportTypeUse(buildList.value(), content)) ++bad;
    std::cout << std::flush;
    if (bad > 0) {
        tp::logError(std::to_string(bad) + " of " + std::to_string(buildList->size()) +
                     " scenes are invalid");
        return kInvalidContent;
    }
    return kAllValid;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::filesystem::path> content;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return kAllValid;
        }
        if (arg == "--content" && i + 1 < argc) {
            content = argv[++i];
            continue;
        }
        if (arg == "--content")
            std::cerr << "timberpaw-check: --content needs a folder\n";
        else
            std::cerr << "timberpaw-check: unknown option " << tp::printable(arg) << "\n";
        std::cerr << kUsage;
        return kBadCommandLine;
    }
    return check(content ? *content : defaultContentDir());
}
