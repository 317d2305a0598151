// KvStore on SQLite: one file "prefs.sqlite3" in the game's data folder holding one table
// kv(key TEXT PRIMARY KEY, type TEXT, value), in write-ahead-log mode with synchronous=FULL.
//
// Every write is its own transaction, flushed before it returns, so a process killed (or a
// machine losing power) at any moment leaves a file that opens with every returned write intact.
// Opening never fails: a file that cannot be read is moved aside and the game starts with
// defaults; a file that can be read but not written (read-only file, folder or file system, a
// full disk) is read as it is and the session's changes are kept in memory; a folder that cannot
// be used at all gives a store in memory. Each case is logged once.
//
// Writes the file refuses are never lost for the session: they go to an overlay in memory that
// every read consults first, so the game sees what it set, on top of everything saved before.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/kv_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tp {

class SqliteStore : public KvStore {
  public:
    // The store in dataDir / "prefs.sqlite3". Creates dataDir (with its parents) when missing,
    // checks the file with PRAGMA quick_check and checks that its tables are ours.
    // - A file that is not a database, fails the check or belongs to another program is renamed
    //   to "prefs.sqlite3.corrupt-<UTC yyyymmdd-hhmmss>" (with "-1", "-2"... when taken, and its
    //   -wal / -shm files alongside), one warning names both paths, and a fresh file is used.
    // - When the file holds saved values but cannot be written (no permission, a read-only folder
    //   or file system, a full disk, another program holding it), it is opened read-only: every
    //   saved value reads as saved, one warning names the file and the reason, and the session's
    //   writes are kept in memory only (persistent() is false, file() is the file).
    // - When there is no file to read and none can be made, one error names the folder and the
    //   reason, and the store lives in memory (persistent() is false, file() is empty).
    // Never returns nullptr. Cost: a few milliseconds (the check reads the whole file).
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& dataDir);
    // A store in memory only (tests, tools); persistent() is false and nothing is logged.
    static std::unique_ptr<SqliteStore> openInMemory();

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::int32_t getInt(std::string_view key) const override;
    float getFloat(std::string_view key) const override;
    std::string getString(std::string_view key) const override;
    bool hasKey(std::string_view key) const override;

    // A write is committed to the file and traced as "store_write" (key, value). One the file
    // refuses (disk full, I/O error), or any write on a store opened read-only, is kept in memory
    // for the session instead, traced as "store_write_failed" (key, value, reason); reads return
    // it from then on. Such a failure is logged once per store; a later write of the same key
    // that the file accepts takes its place.
    void setInt(std::string_view key, std::int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;

    // Writes again to the file every value kept in memory after a refused write, then checkpoints
    // the write-ahead log into the main file (PRAGMA wal_checkpoint(TRUNCATE)), which SQLite
    // flushes to disk. True when everything written is now in the main file; false when
    // something is not (logged once, with the refused write or the failed checkpoint), and false
    // for a store opened read-only or in memory.
    bool save() override;
    bool persistent() const override { return persistent_; }

    // The file the saved values are read from, or empty for a store in memory.
    const std::filesystem::path& file() const { return file_; }
    // How many values of this session live only in memory (refused by the file or never offered
    // to it): what would be lost if the game closed now.
    std::size_t unsavedCount() const { return unsaved_.size(); }

  private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Db = std::unique_ptr<sqlite3, DbCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    // db: the connection values are read from (null: none); file: its file, empty for a database
    // in memory; notKept: empty when writes may go to db, else why they cannot (they go to
    // memory only).
    SqliteStore(Db db, std::filesystem::path file, std::string notKept);
    // A store with no database at all: every value lives in the overlay.
    static std::unique_ptr<SqliteStore> memoryOnly(std::string notKept);

    // Reads the value column of key when it holds type; calls read(statement) on a hit.
    template <class Read>
    void readValue(std::string_view key, const char* type, Read&& read) const;
    using Value = std::variant<std::int32_t, float, std::string>;
    // Writes value to the database when it may (see notKept_), else or on failure to the
    // overlay; traces the outcome.
    void writeValue(std::string_view key, Value value);
    // Binds and runs the write statement; empty on success, else SQLite's reason.
    std::string commit(std::string_view key, const Value& value);
    // The overlay's value of key as T: nullptr when the overlay does not hold key, else a pointer
    // to the value or to T's default when the key holds another type.
    template <class T>
    const T* unsaved(std::string_view key) const;
    // Logs text once per (operation, SQLite result code).
    void reportOnce(const char* operation, int code, const std::string& text) const;

    // Declared before the statements so that they are finalized before the connection closes.
    Db db_;
    std::filesystem::path file_;
    bool persistent_ = false;
    std::string notKept_;
    std::map<std::string, Value, std::less<>> unsaved_;
    Statement read_;
    Statement has_;
    Statement write_;
    mutable std::set<std::pair<std::string, int>> reported_;
};

}  // namespace tp
