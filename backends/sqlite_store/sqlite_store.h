// KvStore on SQLite: one file "prefs.sqlite3" in the game's data folder holding one table
// kv(key TEXT PRIMARY KEY, type TEXT, value), in write-ahead-log mode with synchronous=FULL.
//
// Every write is its own transaction, flushed before it returns, so a process killed (or a
// machine losing power) at any moment leaves a file that opens with every returned write intact.
// Opening never fails: a file that cannot be read is moved aside and the game starts with
// defaults; a folder that cannot be used gives a store in memory. Either case is logged once.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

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
    // - When the folder or file cannot be created, opened or written, one error names the folder
    //   and the reason, and the store lives in memory (persistent() is false).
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

    // A write that SQLite refuses (disk full, I/O error) is logged once per kind of failure and
    // otherwise ignored: the previous value stays.
    void setInt(std::string_view key, std::int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;

    // Checkpoints the write-ahead log into the main file (PRAGMA wal_checkpoint(TRUNCATE)), which
    // SQLite flushes to disk. False (logged) when that fails; false without a log in memory.
    bool save() override;
    bool persistent() const override { return persistent_; }

    // Where the values live: the file, or empty in memory.
    const std::filesystem::path& file() const { return file_; }

  private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Db = std::unique_ptr<sqlite3, DbCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    SqliteStore(Db db, std::filesystem::path file);
    static std::unique_ptr<SqliteStore> inMemory();

    // Reads the value column of key when it holds type; calls read(statement) on a hit.
    template <class Read>
    void readValue(std::string_view key, const char* type, Read&& read) const;
    // Binds a value to the write statement, runs it, logs a failure once per kind.
    template <class Bind>
    void writeValue(std::string_view key, const char* type, Bind&& bind);
    // Logs text once per (operation, SQLite result code).
    void reportOnce(const char* operation, int code, const std::string& text) const;

    // Declared before the statements so that they are finalized before the connection closes.
    Db db_;
    std::filesystem::path file_;
    bool persistent_ = false;
    Statement read_;
    Statement has_;
    Statement write_;
    mutable std::set<std::pair<std::string, int>> reported_;
};

}  // namespace tp
