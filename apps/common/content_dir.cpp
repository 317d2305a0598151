/*
 * Finds the content folder by testing a fixed list of candidates and taking the first that holds
 * build_list.json, so the order in contentCandidates decides which copy wins.
 */
#include "apps/common/content_dir.h"

#include <string>
#include <system_error>

namespace tp {

namespace fs = std::filesystem;

std::vector<fs::path> contentCandidates(const fs::path& executable) {
    const fs::path bin = executable.parent_path();
    std::vector<fs::path> out;
    out.push_back(bin / "content");
    // Normalizing only rewrites the text, without touching the disk: /opt/game/bin joined with
    // ../share/timberpaw becomes /opt/game/share/timberpaw.
    out.push_back((bin / TP_DATA_FROM_BIN).lexically_normal());
    out.push_back(fs::path(TP_INSTALL_DATA_DIR));
    out.push_back(fs::path(TP_CONTENT_DIR));
    return out;
}

Result<fs::path> findContentDir() {
    std::error_code ec;
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    // Without the executable's own path only the configured folders remain.
    const std::vector<fs::path> candidates = contentCandidates(ec ? fs::path() : exe);
    std::string looked;
    for (const fs::path& dir : candidates) {
        // With an empty executable path the first candidate is just "content", which would depend
        // on the current working directory.
        if (ec && dir.is_relative()) continue;
        std::error_code exists;
        if (fs::is_regular_file(dir / "build_list.json", exists)) return dir;
        looked += (looked.empty() ? "" : ", ") + dir.string();
    }
    return makeError(
        "cannot find the game's content (a folder holding build_list.json); looked in " + looked);
}

}  // namespace tp
