#include "backends/sqlite_store/sqlite_store.h"

#include <sqlite3.h>

#include <cassert>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "backends/sqlite_store/store_quarantine.h"
#include "engine/log.h"
#include "engine/trace.h"

namespace tp {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.sqlite3";
// Another copy of the game holding the file gets this long to finish its write before ours fails.
constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kNotKept =
    "playing on without saving: settings and progress will not be kept this session.";
constexpr const char* kReadOnly =
    "the saved settings and progress are read from it, but changes will not be kept this "
    "session.";

// The type column names the kind of value, so a key written as one type never reads as another.
constexpr const char* kIntType = "int";
constexpr const char* kFloatType = "float";
constexpr const char* kTextType = "text";

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";
constexpr const char* kReadSql = "SELECT value FROM kv WHERE key = ?1 AND type = ?2";
constexpr const char* kHasSql = "SELECT 1 FROM kv WHERE key = ?1";
// One statement per write: in autocommit mode it is its own transaction, committed (and, with
// synchronous=FULL, flushed) before sqlite3_step returns.
constexpr const char* kWriteSql =
    "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using OwnedDb = std::unique_ptr<sqlite3, CloseDb>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using OwnedStatement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// A null pointer would bind SQL NULL instead of the empty text, so empty views bind "".
void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    assert(text.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max()));
    sqlite3_bind_text(statement, index, text.data() != nullptr ? text.data() : "",
                      static_cast<int>(text.size()), SQLITE_STATIC);
}

// What one statement run at open time answered: the SQLite result code and every row's first
// column as text.
struct Answer {
    int code = SQLITE_OK;
    std::vector<std::string> rows;
    std::string error;
};

Answer ask(sqlite3* db, const char* sql) {
    Answer answer;
    sqlite3_stmt* raw = nullptr;
    answer.code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    OwnedStatement statement(raw);
    if (answer.code == SQLITE_OK) {
        int rc;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement.get(), 0);
            answer.rows.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
        }
        answer.code = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    if (answer.code != SQLITE_OK) answer.error = sqlite3_errmsg(db);
    return answer;
}

// How an attempt to open the store file ended.
enum class Outcome {
    Ready,       // db is open, checked and set up
    Unreadable,  // the file is damaged or not ours: move it aside and start afresh
    Unusable,    // the folder or file cannot be used at all (permissions, I/O, locked)
};

struct Attempt {
    Outcome outcome = Outcome::Unusable;
    std::string reason;
    OwnedDb db;
};

Attempt fail(Outcome outcome, std::string reason) {
    return {outcome, std::move(reason), nullptr};
}

// Only a file that SQLite itself calls damaged, or that is plainly not ours, may be moved aside.
Outcome classify(int code) {
    return sqliteSaysDamaged(code) ? Outcome::Unreadable : Outcome::Unusable;
}

// How a connection to the file is opened. Reading a database in write-ahead-log mode normally
// needs its "-shm" index writable, so a file that cannot be written is tried three ways.
enum class Access {
    ReadWrite,    // the game's own connection: creates the file, sets it up
    ReadOnly,     // reads, with the index created or written as SQLite needs
    ReadOnlyShm,  // reads with an existing index opened read-only (SQLite keeps its own copy)
    Immutable,    // reads the main file alone; only when no log holds values beside it
};

// A "file:" URI of an absolute path, every byte outside the unreserved set percent-encoded, so
// that "?", "#" or "%" in a folder name cannot be read as URI syntax.
std::string fileUri(const fs::path& file, const char* query) {
    std::error_code ec;
    const std::string path = fs::absolute(file, ec).string();
    std::string uri = "file:";
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : ec ? file.string() : path) {
        if (std::isalnum(c) || std::strchr("-._~/", c) != nullptr) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

// True when the file's write-ahead log exists and is not empty: then the main file alone may
// lack committed values, and it must not be read on its own.
bool logHasContent(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(fs::path(file.native() + "-wal"), ec);
    return !ec && size > 0;
}

// Empty when the database holds nothing, or nothing but our kv table with our columns; else what
// gives it away as somebody else's. Sets code when SQLite failed to answer, haveKv when the kv
// table is there.
std::string foreignContent(sqlite3* db, int& code, std::string& error, bool& haveKv) {
    Answer objects = ask(db,
                         "SELECT type || ' ''' || name || '''' FROM sqlite_schema "
                         "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    if (objects.code != SQLITE_OK) {
        code = objects.code;
        error = objects.error;
        return {};
    }
    std::vector<std::string> foreign;
    haveKv = false;
    for (const std::string& object : objects.rows) {
        if (object == "table 'kv'") {
            haveKv = true;
        } else {
            foreign.push_back(object);
        }
    }
    if (!foreign.empty()) {
        std::string list;
        for (std::size_t i = 0; i < foreign.size() && i < 3; ++i) {
            list += (i > 0 ? ", " : "") + foreign[i];
        }
        if (foreign.size() > 3) list += ", ...";
        return "it is a database of another program, holding " + list;
    }
    if (!haveKv) return {};
    // Name and primary-key flag of each column, in order.
    Answer columns = ask(db, "SELECT name || ':' || pk FROM pragma_table_info('kv') ORDER BY cid");
    if (columns.code != SQLITE_OK) {
        code = columns.code;
        error = columns.error;
        return {};
    }
    if (columns.rows != std::vector<std::string>{"key:1", "type:0", "value:0"}) {
        return "its table 'kv' does not have the columns key (primary key), type and value";
    }
    return {};
}

Attempt tryOpen(const fs::path& file, Access access) {
    if (!mayBeSqliteFile(file)) return fail(Outcome::Unreadable, "file is not a database");
    sqlite3* raw = nullptr;
    int rc = SQLITE_OK;
    switch (access) {
        case Access::ReadWrite:
            rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
            break;
        case Access::ReadOnly:
            rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
            break;
        case Access::ReadOnlyShm:
        case Access::Immutable:
            rc = sqlite3_open_v2(
                fileUri(file, access == Access::Immutable ? "immutable=1" : "readonly_shm=1")
                    .c_str(),
                &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            break;
    }
    OwnedDb db(raw);
    if (rc != SQLITE_OK) {
        return fail(Outcome::Unusable, db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // Until the file has passed the checks below, closing must not copy the log into it: a file
    // that fails them is moved aside exactly as it was found.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    Answer check = ask(db.get(), "PRAGMA quick_check");
    if (check.code != SQLITE_OK) return fail(classify(check.code), check.error);
    if (check.rows.empty() || check.rows.front() != "ok") {
        return fail(Outcome::Unreadable,
                    "the integrity check found: " +
                        (check.rows.empty() ? std::string("nothing") : check.rows.front()));
    }
    int code = SQLITE_OK;
    std::string error;
    bool haveKv = false;
    std::string foreign = foreignContent(db.get(), code, error, haveKv);
    if (code != SQLITE_OK) return fail(classify(code), error);
    if (!foreign.empty()) return fail(Outcome::Unreadable, foreign);

    if (access != Access::ReadWrite) {
        // A file without the table holds nothing worth reading.
        if (!haveKv) return fail(Outcome::Unusable, "it holds no saved values");
        return {Outcome::Ready, {}, std::move(db)};
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // SQLite silently opens a file it may not write read-only; the game could not save then.
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        return fail(Outcome::Unusable, "the file is read-only");
    }
    Answer journal = ask(db.get(), "PRAGMA journal_mode=WAL");
    if (journal.code != SQLITE_OK) return fail(classify(journal.code), journal.error);
    if (journal.rows.empty() || journal.rows.front() != "wal") {
        // The rollback journal SQLite keeps instead is just as crash-safe with synchronous=FULL,
        // only slower, so this is worth a line in the log but not giving up the file.
        logWarning("Saved data at " + file.string() +
                   " cannot use write-ahead logging (journal mode is '" +
                   (journal.rows.empty() ? std::string() : journal.rows.front()) +
                   "'); saving still works, a little slower.");
    }
    for (const char* sql : {"PRAGMA synchronous=FULL", kCreateTable}) {
        Answer setup = ask(db.get(), sql);
        if (setup.code != SQLITE_OK) return fail(classify(setup.code), setup.error);
    }
    return {Outcome::Ready, {}, std::move(db)};
}

// The file opened for reading only, the ways of Access tried in turn until one reads it. Ready,
// Unreadable (the content is bad), or Unusable with the last reason.
Attempt tryOpenReadOnly(const fs::path& file) {
    Attempt attempt = fail(Outcome::Unusable, "cannot be opened for reading");
    for (Access access : {Access::ReadOnly, Access::ReadOnlyShm, Access::Immutable}) {
        if (access == Access::Immutable && logHasContent(file)) break;
        attempt = tryOpen(file, access);
        if (attempt.outcome != Outcome::Unusable) break;
    }
    return attempt;
}

}  // namespace

void SqliteStore::DbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void SqliteStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& dataDir) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!ec && !fs::is_directory(dataDir, ec) && !ec) {
        ec = std::make_error_code(std::errc::not_a_directory);
    }
    if (ec) {
        const std::string reason = "could not create the folder: " + ec.message();
        logError("Cannot save in " + dataDir.string() + " (" + reason + "); " + kNotKept);
        return memoryOnly(reason);
    }

    const fs::path file = dataDir / kFileName;
    Attempt attempt = tryOpen(file, Access::ReadWrite);
    // Why the file cannot be written, when it can be read all the same.
    std::string notWritable;
    if (attempt.outcome == Outcome::Unusable) {
        notWritable = attempt.reason;
        attempt = tryOpenReadOnly(file);
        if (attempt.outcome == Outcome::Unusable) attempt.reason = notWritable;
    }
    if (attempt.outcome == Outcome::Unreadable) {
        const std::string reason = attempt.reason;
        Result<fs::path> moved = moveAside(file, std::chrono::system_clock::now());
        if (!moved) {
            logError("Saved data at " + file.string() + " could not be read (" + reason +
                     ") and could not be moved aside (" + moved.error().message + "); " + kNotKept);
            return memoryOnly(reason);
        }
        notWritable.clear();
        attempt = tryOpen(file, Access::ReadWrite);
        if (attempt.outcome == Outcome::Ready) {
            logWarning("Saved data at " + file.string() + " could not be read (" + reason +
                       "); moved it to " + moved.value().string() +
                       " and started with default settings.");
        } else {
            logError("Saved data at " + file.string() + " could not be read (" + reason +
                     ") and was moved to " + moved.value().string() + ", but a new file there " +
                     "could not be used either (" + attempt.reason + "); " + kNotKept);
            return memoryOnly(attempt.reason);
        }
    }
    if (attempt.outcome == Outcome::Unusable) {
        logError("Cannot save in " + dataDir.string() + " (" + file.string() +
                 " could not be used: " + attempt.reason + "); " + kNotKept);
        return memoryOnly(attempt.reason);
    }
    if (!notWritable.empty()) {
        logWarning("Saved data at " + file.string() + " cannot be written (" + notWritable + "); " +
                   kReadOnly);
    }
    return std::unique_ptr<SqliteStore>(
        new SqliteStore(Db(attempt.db.release()), file, notWritable));
}

std::unique_ptr<SqliteStore> SqliteStore::memoryOnly(std::string notKept) {
    return std::unique_ptr<SqliteStore>(new SqliteStore(nullptr, {}, std::move(notKept)));
}

std::unique_ptr<SqliteStore> SqliteStore::openInMemory() {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK || ask(db.get(), kCreateTable).code != SQLITE_OK) {
        // Only a machine out of memory gets here. The store then keeps its values in the overlay
        // alone, which holds them just as well for the session.
        const std::string reason = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
        logError("Could not create the in-memory settings store (" + reason + "); " + kNotKept);
        return memoryOnly(reason);
    }
    return std::unique_ptr<SqliteStore>(new SqliteStore(std::move(db), {}, {}));
}

SqliteStore::SqliteStore(Db db, fs::path file, std::string notKept)
    : db_(std::move(db)),
      file_(std::move(file)),
      persistent_(!file_.empty() && notKept.empty()),
      notKept_(std::move(notKept)) {
    if (!db_) return;
    // Prepared once and reused: a read then costs a bind and a B-tree lookup, no SQL parsing.
    auto prepare = [this](const char* sql, Statement& out) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        out.reset(raw);
        if (rc != SQLITE_OK) reportOnce("prepare", rc, sqlite3_errmsg(db_.get()));
    };
    prepare(kReadSql, read_);
    prepare(kHasSql, has_);
    if (notKept_.empty()) prepare(kWriteSql, write_);
}

SqliteStore::~SqliteStore() = default;

void SqliteStore::reportOnce(const char* operation, int code, const std::string& text) const {
    if (!reported_.emplace(operation, code).second) return;
    logError(text);
}

template <class Read>
void SqliteStore::readValue(std::string_view key, const char* type, Read&& read) const {
    sqlite3_stmt* statement = read_.get();
    if (statement == nullptr) return;
    bindText(statement, 1, key);
    sqlite3_bind_text(statement, 2, type, -1, SQLITE_STATIC);
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        read(statement);
    } else if (rc != SQLITE_DONE) {
        reportOnce("read", rc,
                   "Could not read '" + std::string(key) + "' from " + file_.string() + " (" +
                       sqlite3_errmsg(db_.get()) + "); using the default value.");
    }
    sqlite3_reset(statement);
}

std::string SqliteStore::commit(std::string_view key, const Value& value) {
    sqlite3_stmt* statement = write_.get();
    if (statement == nullptr) return "the store cannot write";
    bindText(statement, 1, key);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_text(statement, 2, kIntType, -1, SQLITE_STATIC);
        sqlite3_bind_int(statement, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_text(statement, 2, kFloatType, -1, SQLITE_STATIC);
        sqlite3_bind_double(statement, 3, static_cast<double>(*f));
    } else {
        sqlite3_bind_text(statement, 2, kTextType, -1, SQLITE_STATIC);
        bindText(statement, 3, std::get<std::string>(value));
    }
    const int rc = sqlite3_step(statement);
    std::string failure = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_.get());
    sqlite3_reset(statement);
    return failure;
}

void SqliteStore::writeValue(std::string_view key, Value value) {
    std::string failure = notKept_;
    if (failure.empty()) {
        failure = commit(key, value);
        if (failure.empty()) {
            // The file holds it now; an older value kept in memory must not hide it.
            if (auto found = unsaved_.find(key); found != unsaved_.end()) unsaved_.erase(found);
            if (trace().enabled()) {
                std::visit(
                    [&](const auto& v) {
                        trace().emit("store_write", {{"key", key}, {"value", v}});
                    },
                    value);
            }
            return;
        }
        // One line for the whole session: a full disk would otherwise log every change.
        reportOnce("write", 0,
                   "Could not save '" + std::string(key) + "' to " +
                       (persistent_ ? file_.string() : std::string("memory")) + " (" + failure +
                       "); this change and others refused like it are kept only until the game "
                       "closes, and such failures are not logged again.");
    }
    if (trace().enabled()) {
        std::visit(
            [&](const auto& v) {
                trace().emit("store_write_failed",
                             {{"key", key}, {"value", v}, {"reason", failure}});
            },
            value);
    }
    if (auto found = unsaved_.find(key); found != unsaved_.end()) {
        found->second = std::move(value);
    } else {
        unsaved_.emplace(std::string(key), std::move(value));
    }
}

template <class T>
const T* SqliteStore::unsaved(std::string_view key) const {
    auto found = unsaved_.find(key);
    if (found == unsaved_.end()) return nullptr;
    static const T kDefault{};
    const T* value = std::get_if<T>(&found->second);
    return value != nullptr ? value : &kDefault;
}

std::int32_t SqliteStore::getInt(std::string_view key) const {
    if (const auto* kept = unsaved<std::int32_t>(key)) return *kept;
    std::int32_t value = 0;
    readValue(key, kIntType, [&](sqlite3_stmt* statement) {
        sqlite3_int64 stored = sqlite3_column_int64(statement, 0);
        if (sqlite3_column_type(statement, 0) == SQLITE_INTEGER &&
            stored >= std::numeric_limits<std::int32_t>::min() &&
            stored <= std::numeric_limits<std::int32_t>::max()) {
            value = static_cast<std::int32_t>(stored);
            return;
        }
        // Only an edit from outside the game can put this here; the game goes on with 0.
        reportOnce("bad int", 0,
                   "Saved value of '" + std::string(key) + "' in " + file_.string() +
                       " is not a 32-bit integer; reading 0.");
    });
    return value;
}

float SqliteStore::getFloat(std::string_view key) const {
    if (const auto* kept = unsaved<float>(key)) return *kept;
    float value = 0.0f;
    readValue(key, kFloatType, [&](sqlite3_stmt* statement) {
        switch (sqlite3_column_type(statement, 0)) {
            case SQLITE_FLOAT:
            case SQLITE_INTEGER:
                value = static_cast<float>(sqlite3_column_double(statement, 0));
                return;
            case SQLITE_NULL:
                // SQLite stores a NaN as NULL; a float row holding NULL was written as NaN.
                value = std::numeric_limits<float>::quiet_NaN();
                return;
            default:
                reportOnce("bad float", 0,
                           "Saved value of '" + std::string(key) + "' in " + file_.string() +
                               " is not a number; reading 0.");
        }
    });
    return value;
}

std::string SqliteStore::getString(std::string_view key) const {
    if (const auto* kept = unsaved<std::string>(key)) return *kept;
    std::string value;
    readValue(key, kTextType, [&](sqlite3_stmt* statement) {
        // Text is read as bytes: what was written comes back byte for byte, NULs included.
        const void* bytes = sqlite3_column_blob(statement, 0);
        int size = sqlite3_column_bytes(statement, 0);
        if (bytes != nullptr) value.assign(static_cast<const char*>(bytes), size);
    });
    return value;
}

bool SqliteStore::hasKey(std::string_view key) const {
    if (unsaved_.find(key) != unsaved_.end()) return true;
    sqlite3_stmt* statement = has_.get();
    if (statement == nullptr) return false;
    bindText(statement, 1, key);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        reportOnce("read", rc,
                   "Could not read '" + std::string(key) + "' from " + file_.string() + " (" +
                       sqlite3_errmsg(db_.get()) + "); using the default value.");
    }
    sqlite3_reset(statement);
    return rc == SQLITE_ROW;
}

void SqliteStore::setInt(std::string_view key, std::int32_t value) {
    writeValue(key, value);
}

void SqliteStore::setFloat(std::string_view key, float value) {
    writeValue(key, value);
}

void SqliteStore::setString(std::string_view key, std::string_view value) {
    writeValue(key, std::string(value));
}

bool SqliteStore::save() {
    if (!persistent_ || !db_) return false;
    // Values the file refused earlier get another chance: the disk may have room again.
    for (auto it = unsaved_.begin(); it != unsaved_.end();) {
        if (!commit(it->first, it->second).empty()) {
            ++it;
            continue;
        }
        if (trace().enabled()) {
            std::visit(
                [&](const auto& v) {
                    trace().emit("store_write", {{"key", it->first}, {"value", v}});
                },
                it->second);
        }
        it = unsaved_.erase(it);
    }
    // Said once already, when the file first refused one of them.
    if (!unsaved_.empty()) return false;
    // TRUNCATE copies every committed page from the log into the main file, flushes it and
    // empties the log; with one connection nothing can keep it from completing except I/O.
    int rc =
        sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        reportOnce("save", rc,
                   "Could not save " + file_.string() + " (" + sqlite3_errmsg(db_.get()) +
                       "); the changes written so far are still safe in its log file.");
        return false;
    }
    if (trace().enabled()) trace().emit("store_saved", {{"file", file_.string()}});
    return true;
}

}  // namespace tp
