// The clip library: clip sets read once per file and shared by every player that names it, and
// the content folder the players' clip paths are relative to. Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/animation/clip.h"
#include "engine/animation/clip_reader.h"
#include "engine/result.h"

namespace tp {

class ClipLibrary {
  public:
    // The clip set of the file, read on first request and kept until clear(). A file that fails
    // to read is not kept, so each request reports it again (players ask once). Read through
    // readClipSet with the default limits.
    Result<std::shared_ptr<const ClipSet>> get(const std::filesystem::path& path);
    // Forgets every set; players that hold one keep it alive.
    void clear() { sets_.clear(); }
    std::size_t size() const { return sets_.size(); }

  private:
    std::map<std::string, std::shared_ptr<const ClipSet>, std::less<>> sets_;
};

// The process-wide library.
ClipLibrary& clipLibrary();

// The folder the "clips" fields of Animation and Animator are relative to; TP_CONTENT_DIR
// until set.
void setAnimationContentDir(std::filesystem::path dir);
const std::filesystem::path& animationContentDir();
// A clip path from scene data as a file path: absolute paths stay, others are taken relative
// to the content folder.
std::filesystem::path resolveClipPath(std::string_view clips);

}  // namespace tp
