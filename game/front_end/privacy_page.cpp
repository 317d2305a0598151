#include "game/front_end/privacy_page.h"

#include <system_error>

#include "engine/file_link.h"
#include "engine/scene_manager.h"

namespace {

namespace fs = std::filesystem;

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lowerAscii(text[i]) != lowerAscii(prefix[i])) return false;
    return true;
}

}  // namespace

tp::Result<std::string> privacyPageLink(std::string_view setting, const fs::path& contentFolder) {
    if (startsWithIgnoringCase(setting, "https://")) return std::string(setting);
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string&&.
    std::string quoted = "\"";
    quoted += setting;
    quoted += '"';
    // Anything with a scheme of its own (http:, file:, javascript: ...) is not one of the two
    // accepted kinds; a colon before the first slash marks a scheme.
    const std::size_t colon = setting.find(':');
    if (setting.empty() || (colon != std::string_view::npos && colon < setting.find('/')))
        return tp::Error{"privacy page " + quoted +
                         " is neither an https: address nor the shipped page " +
                         std::string(kShippedPrivacyPage)};
    const fs::path relative(setting);
    if (relative.is_absolute())
        return tp::Error{"privacy page " + quoted + " must be " + std::string(kShippedPrivacyPage) +
                         " inside the content folder, not an absolute path"};
    // Both paths are resolved (links, "..") before they are compared, so only the shipped page
    // itself is accepted, however the setting spells it.
    std::error_code ec;
    const fs::path base = fs::absolute(contentFolder, ec);
    const fs::path shipped = fs::weakly_canonical(base / kShippedPrivacyPage, ec);
    if (ec) return tp::Error{"cannot resolve the content folder " + contentFolder.string()};
    const fs::path wanted = fs::weakly_canonical(base / relative, ec);
    if (ec || wanted != shipped)
        return tp::Error{"privacy page " + quoted + " is not the shipped page " +
                         std::string(kShippedPrivacyPage)};
    if (!fs::is_regular_file(shipped, ec))
        return tp::Error{"the shipped privacy page " + shipped.string() + " is missing"};
    return tp::fileLink(shipped);
}

fs::path gameContentFolder() {
    if (const tp::SceneManager* scenes = tp::SceneManager::current();
        scenes != nullptr && !scenes->buildList().empty()) {
        std::error_code ec;
        for (fs::path dir = fs::absolute(scenes->buildList().front(), ec).parent_path();
             !ec && !dir.empty(); dir = dir.parent_path()) {
            if (fs::exists(dir / "build_list.json", ec)) return dir;
            if (dir == dir.root_path()) break;
        }
    }
    return TP_CONTENT_DIR;
}
