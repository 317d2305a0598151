#include "engine/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <streambuf>
#include <string>
#include <vector>

namespace tp {

namespace {

namespace fs = std::filesystem;

std::string reason(int error) {
    return std::strerror(error);
}

// Writes all of [data, data + size) to fd, retrying short writes. False with errno set on error.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A new file beside `file`, created exclusively with mode 0600. Returns the descriptor (or -1
// with errno set) and fills `temp` with its name.
int createTemporary(const fs::path& file, std::string& temp) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::string name = ".";
    name += file.filename().string();
    name += ".tmp-XXXXXX";
    temp = (folder / name).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd >= 0) ::fchmod(fd, 0600);
    return fd;
}

void syncFolderOf(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Creates a temporary file beside `file` and renames it over `file` after `fill` wrote it.
// Returns the open descriptor of the file now at `file` when keepOpen, else -1.
Result<int> replaceWith(const fs::path& file, std::string_view bytes, bool keepOpen) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        // A terminal, a pipe or another device (/dev/stdout, a FIFO): nothing there can be
        // overwritten, so it is written where it is, as asked.
        const int fd = ::open(file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return makeError("cannot open " + file.string() + ": " + reason(errno));
        // Looked at again on what was opened: the path may have been swapped for a link to a
        // file meanwhile, and a file is never written in place.
        if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
            ::close(fd);
            return makeError("cannot open " + file.string() + ": it changed while being opened");
        }
        if (!writeAll(fd, bytes.data(), bytes.size())) {
            const int error = errno;
            ::close(fd);
            return makeError("cannot write " + file.string() + ": " + reason(error));
        }
        if (keepOpen) return fd;
        ::close(fd);
        return -1;
    }
    std::string temp;
    const int fd = createTemporary(file, temp);
    if (fd < 0) return makeError("cannot create " + file.string() + ": " + reason(errno));
    if (!writeAll(fd, bytes.data(), bytes.size()) || (!keepOpen && ::fsync(fd) != 0)) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return makeError("cannot write " + file.string() + ": " + reason(error));
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return makeError("cannot put " + file.string() + " in place: " + reason(error));
    }
    syncFolderOf(file);
    if (keepOpen) return fd;
    if (::close(fd) != 0) return makeError("cannot write " + file.string() + ": " + reason(errno));
    return -1;
}

}  // namespace

Result<void> makePrivateFolder(const fs::path& dir) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
        if (fs::exists(p, ec)) break;
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return makeError("cannot make the folder " + it->string() + ": " + reason(errno));
        // mkdir's mode went through the umask; this one does not.
        ::chmod(it->c_str(), 0700);
    }
    if (!fs::is_directory(dir, ec))
        return makeError("cannot make the folder " + dir.string() + ": a file is in the way");
    return {};
}

Result<void> writeFileAtomically(const fs::path& file, std::string_view bytes) {
    auto written = replaceWith(file, bytes, false);
    if (!written) return written.error();
    return {};
}

// A write-through buffer on a descriptor: sync() (std::flush) hands everything to the kernel.
class StreamedFile::Buffer : public std::streambuf {
  public:
    explicit Buffer(int fd) : fd_(fd) { setp(data_, data_ + sizeof data_); }
    ~Buffer() override { (void)finish(); }
    bool failed() const { return failed_; }
    // Flushes, syncs to disk and closes; false when any write failed.
    bool finish() {
        if (fd_ < 0) return !failed_;
        // A pipe or terminal cannot be synced (EINVAL): only a failed write counts.
        if (!drain() || (::fsync(fd_) != 0 && errno != EINVAL)) failed_ = true;
        if (::close(fd_) != 0) failed_ = true;
        fd_ = -1;
        return !failed_;
    }

  protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

  private:
    bool drain() {
        const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        if (size > 0 && (fd_ < 0 || !writeAll(fd_, pbase(), size))) failed_ = true;
        setp(data_, data_ + sizeof data_);
        return !failed_;
    }

    int fd_;
    bool failed_ = false;
    char data_[4096];
};

StreamedFile::StreamedFile(std::unique_ptr<Buffer> buffer, fs::path file)
    : std::ostream(buffer.get()), buffer_(std::move(buffer)), file_(std::move(file)) {}

StreamedFile::~StreamedFile() = default;

Result<std::unique_ptr<StreamedFile>> StreamedFile::create(const fs::path& file) {
    auto fd = replaceWith(file, {}, true);
    if (!fd) return fd.error();
    return std::unique_ptr<StreamedFile>(new StreamedFile(std::make_unique<Buffer>(*fd), file));
}

Result<void> StreamedFile::close() {
    flush();
    if (!buffer_->finish()) return makeError("cannot write " + file_.string());
    return {};
}

}  // namespace tp
