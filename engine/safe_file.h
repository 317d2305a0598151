// Writing files without trusting what already sits at their path. Every file the game writes
// (caches, screenshots, traces, recordings) goes through here, so a link planted where one of
// them goes can never redirect the write to another file: the new file is always created fresh
// (O_CREAT | O_EXCL, which never follows a link) under a temporary name in the target's own
// folder and then renamed over the path, which replaces a link instead of following it. Files
// are created 0600 and folders 0700, whatever the umask. A path that names a terminal, a pipe
// or another device (/dev/stdout, a FIFO) is written where it is: nothing there can be
// overwritten.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string_view>

#include "engine/result.h"

namespace tp {

// Makes `dir` and any missing parents; each folder made here is 0700. A folder that already
// exists is left as it is. An Error naming the folder when one cannot be made.
Result<void> makePrivateFolder(const std::filesystem::path& dir);

// Replaces `file` with exactly `bytes`: written to a fresh temporary file beside it, flushed to
// disk, renamed into place and the folder flushed, so a crash leaves the old file or the new
// one, never a mix. The folder must exist. An Error naming the file and the reason otherwise
// (the temporary file is removed).
Result<void> writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// A file written while the game runs (a trace, an input recording): created fresh and put in
// place at once, so it can be read as it grows and what was flushed survives a crash. The
// stream goes bad when a write fails; close() says so.
class StreamedFile : public std::ostream {
  public:
    // An Error naming the file when it cannot be created (no folder, no permission).
    static Result<std::unique_ptr<StreamedFile>> create(const std::filesystem::path& file);
    ~StreamedFile() override;
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;

    // Flushes everything to disk and closes the file; an Error when any write failed.
    Result<void> close();

  private:
    class Buffer;
    StreamedFile(std::unique_ptr<Buffer> buffer, std::filesystem::path file);
    std::unique_ptr<Buffer> buffer_;
    std::filesystem::path file_;
};

}  // namespace tp
