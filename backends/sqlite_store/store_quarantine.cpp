#include "backends/sqlite_store/store_quarantine.h"

#include <sqlite3.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>

namespace tp {
namespace {

namespace fs = std::filesystem;

// SQLite keeps the write-ahead log and its index beside the database under these suffixes.
constexpr const char* kCompanions[] = {"-wal", "-shm"};

fs::path withSuffix(const fs::path& file, const std::string& suffix) {
    return fs::path(file.native() + suffix);
}

std::string utcStamp(std::chrono::system_clock::time_point now) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// A name counts as taken when anything at all is there, a dangling link included, so that the
// rename below can never replace an earlier quarantined file.
bool taken(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

bool nameFree(const fs::path& candidate) {
    if (taken(candidate)) return false;
    for (const char* companion : kCompanions) {
        if (taken(withSuffix(candidate, companion))) return false;
    }
    return true;
}

}  // namespace

Result<fs::path> moveAside(const fs::path& file, std::chrono::system_clock::time_point now) {
    const std::string base = file.native() + ".corrupt-" + utcStamp(now);
    fs::path target(base);
    for (int n = 1; !nameFree(target); ++n)
        target = fs::path(base + "-" + std::to_string(n));

    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        return makeError("could not rename " + file.string() + " to " + target.string() + ": " +
                         ec.message());
    }
    // The companions go after the main file: if one of them cannot move, the main file is
    // already safe and the caller learns that a stale log still sits at the old place.
    for (const char* companion : kCompanions) {
        fs::path from = withSuffix(file, companion);
        if (!taken(from)) continue;
        fs::path to = withSuffix(target, companion);
        fs::rename(from, to, ec);
        if (ec) {
            return makeError("moved the file to " + target.string() + " but could not rename " +
                             from.string() + ": " + ec.message());
        }
    }
    return target;
}

bool mayBeSqliteFile(const fs::path& file) {
    static constexpr char kHeader[] = "SQLite format 3";  // with its terminating NUL: 16 bytes
    std::ifstream in(file, std::ios::binary);
    char start[sizeof kHeader] = {};
    in.read(start, sizeof start);
    return in.gcount() == 0 || std::memcmp(start, kHeader, sizeof kHeader) == 0;
}

bool sqliteSaysDamaged(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace tp
