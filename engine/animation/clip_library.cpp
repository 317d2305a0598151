/*
 * Turns clip paths from scene data into file paths and shares one parsed clip set per normalized
 * path. The library does not apply the content folder itself, so relative paths go through
 * resolveClipPath before get.
 */
#include "engine/animation/clip_library.h"

#include <utility>

namespace tp {

namespace {

std::filesystem::path& contentDir() {
    static std::filesystem::path dir = TP_CONTENT_DIR;
    return dir;
}

}  // namespace

Result<std::shared_ptr<const ClipSet>> ClipLibrary::get(const std::filesystem::path& path) {
    // Keyed by the normal form of the path, so "a/./b.json" and "a/b.json" share one set.
    const std::string key = path.lexically_normal().string();
    // The match is on path text alone, so a relative and an absolute spelling of one file load two
    // sets.
    if (auto it = sets_.find(key); it != sets_.end()) return it->second;
    auto read = readClipSet(path);
    if (!read) return read.error();
    auto set = std::make_shared<const ClipSet>(std::move(read.value()));
    sets_.emplace(key, set);
    return set;
}

ClipLibrary& clipLibrary() {
    static ClipLibrary library;
    return library;
}

void setAnimationContentDir(std::filesystem::path dir) {
    // Affects only paths resolved from now on; sets already loaded stay under their old keys.
    contentDir() = std::move(dir);
}

const std::filesystem::path& animationContentDir() {
    return contentDir();
}

std::filesystem::path resolveClipPath(std::string_view clips) {
    std::filesystem::path p(clips);
    if (p.is_absolute()) return p;
    return contentDir() / p;
}

}  // namespace tp
