// timberpaw-shot-check: looks at a screenshot of the game the way a person would. It lays out
// the scene the picture shows (its RectTransforms on a screen of the picture's size, as the
// game does) to find where a named panel, button or label is, then checks the picture there.
// Exit status: 0 when every check passes, 1 when one fails, 2 for a bad command line or an
// unreadable image or scene.
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/component_types.h"
#include "apps/timberpaw-shot-check/shot_checks.h"
#include "engine/printable_text.h"
#include "engine/scene_data.h"
#include "engine/scene_object.h"
#include "engine/ui/layout.h"
#include "engine/ui/screen.h"
#include "engine/world.h"

namespace {

constexpr const char* kUsage =
    "usage: timberpaw-shot-check IMAGE.png --scene SCENE.json [--varied]\n"
    "                            [--stands-out PATH]... [--text PATH]...\n"
    "                            [--picture PATH]...\n"
    "                            [--stands-out-at X,Y,W,H]... [--text-at X,Y,W,H]...\n"
    "\n"
    "  --scene FILE       the scene the screenshot shows, for its layout\n"
    "  --varied           the picture is not one flat colour\n"
    "  --stands-out PATH  the element at the object path differs from what is around it\n"
    "  --text PATH        text is drawn in the element at the object path\n"
    "  --picture PATH     the element at the object path shows a picture, not one\n"
    "                     flat colour\n"
    "  --stands-out-at R  the same for a region of image pixels (x,y from the top left)\n"
    "  --text-at R        the same for a region of image pixels, for what no scene holds\n"
    "                     (the window's own overlays)\n";

// One check from the command line. A path needs the scene's layout to become a region, a given
// region is used as it stands, and Varied has neither because it is handed the whole image.
struct Check {
    enum class Kind { Varied, StandsOut, Text, Picture } kind;
    std::string path;                     // empty for a region given in pixels
    std::optional<tp::PixelRect> region;  // --stands-out-at, --text-at
};

// "X,Y,W,H" in image pixels.
std::optional<tp::PixelRect> parseRegion(const char* text) {
    tp::PixelRect r;
    // Catches text behind the fourth number: "10,20,30,40" converts 4 items and passes,
    // "10,20,30,40x" converts 5 and "10,20,30" just 3, so both are refused. X and Y may be
    // negative.
    char tail = 0;
    if (std::sscanf(text, "%f,%f,%f,%f%c", &r.x, &r.y, &r.width, &r.height, &tail) != 4 ||
        r.width <= 0 || r.height <= 0)
        return std::nullopt;
    return r;
}

// An object of the staged scene by its path from the roots ("/Canvas/Panel/Button").
tp::SceneObject* findStaged(const tp::StagedScene& scene, std::string_view path) {
    if (path.empty() || path[0] != '/') return nullptr;
    path.remove_prefix(1);
    const auto slash = path.find('/');
    // For "/Canvas/Panel/Button" this is "Canvas", and findChild below gets "Panel/Button".
    // Without a second slash, slash is npos and substr takes the whole rest.
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& root : scene.roots) {
        if (root->name() != rootName) continue;
        if (slash == std::string_view::npos) return root.get();
        // Roots may share a name, so a miss under one goes on to the next instead of ending the
        // search.
        if (tp::SceneObject* found = root->findChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "timberpaw-shot-check: %s\n%s", tp::printable(message).c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string imageFile, sceneFile;
    std::vector<Check> checks;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i past it, so the loop does not read it
        // again as an option; nullptr when the option stands last. A leading dash is accepted,
        // which a region with a negative X needs.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--varied") {
            checks.push_back({Check::Kind::Varied, ""});
        } else if (a == "--stands-out-at" || a == "--text-at") {
            const char* v = value();
            const auto region = v != nullptr ? parseRegion(v) : std::nullopt;
            if (!region) return usageError(a + " needs a region X,Y,W,H with W and H above 0");
            checks.push_back(
                {a == "--text-at" ? Check::Kind::Text : Check::Kind::StandsOut, "", region});
        } else if (a == "--scene" || a == "--stands-out" || a == "--text" || a == "--picture") {
            const char* v = value();
            if (v == nullptr) return usageError(a + " needs a value");
            // A repeated --scene replaces the earlier one, while the checks add up and later run
            // in the order given.
            if (a == "--scene") sceneFile = v;
            if (a == "--stands-out") checks.push_back({Check::Kind::StandsOut, v});
            if (a == "--text") checks.push_back({Check::Kind::Text, v});
            if (a == "--picture") checks.push_back({Check::Kind::Picture, v});
        } else if (!a.empty() && a[0] != '-' && imageFile.empty()) {
            imageFile = a;
        } else {
            return usageError("unknown argument " + a);
        }
    }
    if (imageFile.empty()) return usageError("no image given");
    if (checks.empty()) return usageError("no check asked for");

    tp::ShotImage image;
    int channels = 0;
    // The final 4 asks stb_image for RGBA whatever the file holds, so the buffer has four bytes
    // per pixel; channels just receives the file's own count.
    stbi_uc* data = stbi_load(imageFile.c_str(), &image.width, &image.height, &channels, 4);
    if (data == nullptr) {
        std::fprintf(stderr, "timberpaw-shot-check: cannot read %s: %s\n",
                     tp::printable(imageFile).c_str(), stbi_failure_reason());
        return 2;
    }
    // The cast makes the product a size_t from the first factor on, so a large image does not
    // overflow int. A 1920 by 1080 picture copies 8294400 bytes, after which stb's buffer can go.
    image.rgba.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 4);
    stbi_image_free(data);

    // The layout the game had on a window of the picture's size.
    tp::ScaledScreen screen(image.width, image.height);
    // Lives to the end of main, so both buildScene and the later elementRect calls run inside the
    // scope.
    tp::ScreenScope screenScope(screen);
    // Declared before scene, so it is destroyed after the objects built in it.
    tp::World world;
    std::optional<tp::StagedScene> scene;
    // Checks on regions or on the whole image run without a scene; --scene is then accepted but
    // not read.
    const bool needsScene = std::any_of(checks.begin(), checks.end(), [](const Check& c) {
        return c.kind != Check::Kind::Varied && !c.region;
    });
    if (needsScene) {
        if (sceneFile.empty()) return usageError("--stands-out, --text and --picture need --scene");
        // Has to precede the build, which looks component types up among the registered ones.
        tp::registerAllComponentTypes();
        auto parsed = tp::parseSceneFile(sceneFile);
        if (!parsed) {
            std::fprintf(stderr, "timberpaw-shot-check: %s\n",
                         tp::printable(parsed.error().message).c_str());
            return 2;
        }
        auto built = tp::buildScene(world, parsed.value());
        if (!built) {
            std::fprintf(stderr, "timberpaw-shot-check: %s\n",
                         tp::printable(built.error().message).c_str());
            return 2;
        }
        scene = std::move(built.value());
    }

    // A failed check does not stop the loop: one run reports on every check, and a single failure
    // makes the exit status 1.
    bool allOk = true;
    for (const Check& check : checks) {
        tp::ShotVerdict verdict;
        std::string what = "varied picture";
        if (check.kind == Check::Kind::Varied) {
            verdict = tp::checkVaried(image);
        } else if (check.region) {
            const tp::PixelRect& r = *check.region;
            char where[96];
            std::snprintf(where, sizeof where, "%.0f,%.0f %.0fx%.0f", r.x, r.y, r.width, r.height);
            // A two-way choice is enough here, as the command line gives regions to Text and
            // StandsOut checks alone.
            what = (check.kind == Check::Kind::Text ? "text at " : "stands out at ") +
                   std::string(where);
            verdict = check.kind == Check::Kind::Text ? tp::checkText(image, r)
                                                      : tp::checkStandsOut(image, r);
        } else {
            // scene holds a value here: a check with a path made needsScene true, and a failed
            // parse or build has already returned.
            tp::SceneObject* element = findStaged(*scene, check.path);
            what = (check.kind == Check::Kind::Text      ? "text in "
                    : check.kind == Check::Kind::Picture ? "picture in "
                                                         : "stands out: ") +
                   check.path;
            if (element == nullptr) {
                // A wrong path counts as a failed check with status 1, not as a bad command line,
                // and the remaining checks still run.
                verdict = {false, "no object at that path in " + sceneFile};
            } else {
                // The layout gives the rectangle in screen coordinates; it is converted to image
                // pixels so that it means the same as a region from the command line.
                const tp::PixelRect region =
                    tp::framebufferFromScreen(tp::elementRect(*element), image.width, image.height);
                verdict = check.kind == Check::Kind::Text      ? tp::checkText(image, region)
                          : check.kind == Check::Kind::Picture ? tp::checkPicture(image, region)
                                                               : tp::checkStandsOut(image, region);
                char where[96];
                std::snprintf(where, sizeof where, " (at %.0f,%.0f %.0fx%.0f)", region.x, region.y,
                              region.width, region.height);
                verdict.detail += where;
            }
        }
        std::printf("%s  %s: %s\n", verdict.ok ? "ok  " : "FAIL", what.c_str(),
                    verdict.detail.c_str());
        allOk = allOk && verdict.ok;
    }
    return allOk ? 0 : 1;
}
