#include "backends/local_analytics/local_analytics.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "backends/sqlite_store/store_quarantine.h"
#include "engine/log.h"

namespace tp {
namespace {

// Ordered so that stored fields keep the order in which the event lists them, the same order
// the trace shows.
using Json = nlohmann::ordered_json;

constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS events("
    "id INTEGER PRIMARY KEY, session TEXT, ts REAL, kind TEXT, fields TEXT);";

// Another copy of the game writing its events gets this long before ours gives up, the same
// patience as the settings store's.
constexpr int kBusyTimeoutMs = 2000;

// The queue's own objects, each as "type name"; anything else in the file is another program's.
constexpr const char* kObjects =
    "SELECT type || ' ' || name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
    "ORDER BY name";
constexpr const char* kColumns = "SELECT name FROM pragma_table_info('events') ORDER BY cid";

constexpr const char* kInsert = "INSERT INTO events(session, ts, kind, fields) VALUES(?, ?, ?, ?)";
constexpr const char* kSelect = "SELECT id, session, ts, kind, fields FROM events ORDER BY id";

// Event text comes from the game and is not checked; invalid UTF-8 must not throw out of a
// reporting call, so it is replaced instead.
std::string dumpJson(const Json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Json toJson(const TraceFields& fields) {
    Json out = Json::object();
    for (const auto& field : fields) {
        std::visit([&](const auto& value) { out[field.key] = value; }, field.value);
    }
    return out;
}

std::string makeSessionId() {
    std::random_device random;
    static const char* hex = "0123456789abcdef";
    std::string id;
    id.reserve(32);
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = random();
        for (int nibble = 7; nibble >= 0; --nibble)
            id += hex[(bits >> (nibble * 4)) & 15u];
    }
    return id;
}

double wallClockSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (text == nullptr) return {};
    return reinterpret_cast<const char*>(text);
}

// The first column of every row of sql; the SQLite result code in rc.
std::vector<std::string> rows(sqlite3* db, const char* sql, int& rc) {
    std::vector<std::string> out;
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            out.push_back(columnText(statement, 0));
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return out;
}

// How opening the queue went: ready, a file to move aside (damaged or not ours), another game
// holding the file at this moment, or a failure that says nothing about the file (permissions,
// I/O, a lock held too long).
enum class QueueState { Ready, Unreadable, Busy, Unusable };

struct QueueOpen {
    QueueState state = QueueState::Unusable;
    std::string reason;
};

// Opens the queue file into db (left open only when Ready) and checks that it is ours.
QueueOpen openQueue(const std::filesystem::path& path, sqlite3*& db) {
    auto fail = [&](QueueState state, std::string reason) {
        sqlite3_close(db);
        db = nullptr;
        return QueueOpen{state, std::move(reason)};
    };
    auto failCode = [&](int rc) {
        const int primary = rc & 0xff;
        const QueueState state = sqliteSaysDamaged(rc) ? QueueState::Unreadable
                                 : primary == SQLITE_BUSY || primary == SQLITE_LOCKED
                                     ? QueueState::Busy
                                     : QueueState::Unusable;
        return fail(state, sqlite3_errmsg(db));
    };
    if (!mayBeSqliteFile(path)) return fail(QueueState::Unreadable, "file is not a database");
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        return fail(QueueState::Unusable, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    const std::vector<std::string> check = rows(db, "PRAGMA quick_check", rc);
    if (rc != SQLITE_OK) return failCode(rc);
    if (check.empty() || check.front() != "ok") {
        return fail(QueueState::Unreadable,
                    "the integrity check found: " + (check.empty() ? "nothing" : check.front()));
    }
    const std::vector<std::string> objects = rows(db, kObjects, rc);
    if (rc != SQLITE_OK) return failCode(rc);
    for (const std::string& object : objects) {
        if (object != "table events")
            return fail(QueueState::Unreadable, "it holds " + object + ", which is not ours");
    }
    if (!objects.empty()) {
        const std::vector<std::string> columns = rows(db, kColumns, rc);
        if (rc != SQLITE_OK) return failCode(rc);
        if (columns != std::vector<std::string>{"id", "session", "ts", "kind", "fields"})
            return fail(QueueState::Unreadable, "its table events has other columns");
    }
    // Schema and pragmas in one go.
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failCode(rc);
    return {QueueState::Ready, {}};
}

// openQueue, tried again while another game holds the file. Some of the first steps on a new
// file (switching it to WAL while the other game creates it) fail at once with "database is
// locked" rather than waiting on the busy timeout, so the whole open waits as long.
QueueOpen openQueuePatiently(const std::filesystem::path& path, sqlite3*& db) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        QueueOpen opened = openQueue(path, db);
        if (opened.state != QueueState::Busy) return opened;
        if (Clock::now() >= deadline) return {QueueState::Unusable, opened.reason};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

LocalAnalytics::LocalAnalytics(std::filesystem::path dataDir)
    : dataDir_(std::move(dataDir)),
      queuePath_(queuePathFor(dataDir_)),
      sessionId_(makeSessionId()) {}

LocalAnalytics::~LocalAnalytics() {
    close();
}

std::filesystem::path LocalAnalytics::queuePathFor(const std::filesystem::path& dataDir) {
    return dataDir / "analytics.sqlite3";
}

void LocalAnalytics::start() {
    ++startCount_;
    // The queue is opened here and not at construction so that a player who never gives
    // consent never gets a file. Only the first start opens it: a failure is reported once and
    // not retried on every visit to the main menu.
    if (startCount_ == 1) open();
    stopped_ = false;
    trace().emit("analytics", {{"kind", "start"}, {"stored", false}});
}

void LocalAnalytics::stop() {
    stopped_ = true;
    trace().emit("analytics", {{"kind", "stop"}, {"stored", false}});
}

void LocalAnalytics::designEvent(std::string_view eventId) {
    record("design", {{"id", eventId}});
}

void LocalAnalytics::progressionEvent(ProgressionStatus status, std::string_view part1,
                                      std::string_view part2, std::int32_t score) {
    record("progression", {{"status", toString(status)},
                           {"part1", part1},
                           {"part2", part2},
                           {"score", std::int64_t{score}}});
}

void LocalAnalytics::adEvent(AdAction action, AdType type, std::string_view sdkName,
                             std::string_view placement) {
    record("ad", {{"action", toString(action)},
                  {"type", toString(type)},
                  {"sdk", sdkName},
                  {"placement", placement}});
}

void LocalAnalytics::endSession() {
    record("end", {});
}

void LocalAnalytics::open() {
    auto fail = [this](std::string_view reason) {
        logError("Analytics queue " + queuePath_.string() + " could not be opened (" +
                 std::string(reason) + "); analytics events will not be stored.");
        close();
        openFailed_ = true;
    };

    if (!dataDir_.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir_, ec);
        if (ec) {
            fail(ec.message());
            return;
        }
    }
    QueueOpen opened = openQueuePatiently(queuePath_, db_);
    if (opened.state == QueueState::Unreadable) {
        // A damaged or foreign queue would keep analytics off for good: it is moved aside, kept
        // for a human to look at, exactly as the settings store does with its file.
        auto moved = moveAside(queuePath_, std::chrono::system_clock::now());
        if (!moved) {
            fail(opened.reason + ", and it could not be moved aside: " + moved.error().message);
            return;
        }
        const std::string reason = opened.reason;
        opened = openQueuePatiently(queuePath_, db_);
        if (opened.state != QueueState::Ready) {
            fail(opened.reason + "; the unreadable queue (" + reason + ") was moved to " +
                 moved.value().string());
            return;
        }
        logWarning("Analytics queue " + queuePath_.string() + " could not be read (" + reason +
                   "); moved it to " + moved.value().string() + " and started a new queue.");
    }
    if (opened.state != QueueState::Ready) {
        fail(opened.reason);
        return;
    }
    if (sqlite3_prepare_v2(db_, kInsert, -1, &insert_, nullptr) != SQLITE_OK) {
        fail(sqlite3_errmsg(db_));
        return;
    }
}

void LocalAnalytics::close() {
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

void LocalAnalytics::record(std::string_view kind, TraceFields fields) {
    // Before consent (no start yet) and after it was withdrawn the event is dropped on purpose;
    // after a failed open it is dropped because there is nowhere to put it. Either way the trace
    // still shows it.
    bool stored = startCount_ > 0 && !stopped_ && insert_ != nullptr && insert(kind, fields);

    TraceFields line;
    line.reserve(fields.size() + 2);
    line.emplace_back("kind", kind);
    for (auto& field : fields)
        line.push_back(std::move(field));
    line.emplace_back("stored", stored);
    trace().emit("analytics", std::move(line));
}

bool LocalAnalytics::insert(std::string_view kind, const TraceFields& fields) {
    std::string json = dumpJson(toJson(fields));
    sqlite3_bind_text(insert_, 1, sessionId_.data(), static_cast<int>(sessionId_.size()),
                      SQLITE_STATIC);
    sqlite3_bind_double(insert_, 2, wallClockSeconds());
    sqlite3_bind_text(insert_, 3, kind.data(), static_cast<int>(kind.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 4, json.data(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    if (rc == SQLITE_DONE) return true;
    // A full disk or a file removed under us: say so once, then keep dropping quietly rather
    // than filling the log with one line per event.
    if (!insertErrorLogged_) {
        insertErrorLogged_ = true;
        logError("Analytics queue " + queuePath_.string() + " could not store an event (" +
                 sqlite3_errmsg(db_) + "); analytics events are being dropped.");
    }
    return false;
}

Result<std::vector<std::string>> LocalAnalytics::dumpEvents(const std::filesystem::path& dataDir) {
    const std::filesystem::path path = queuePathFor(dataDir);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        if (ec) {
            return makeError("Analytics queue " + path.string() + " could not be read (" +
                             ec.message() + ").");
        }
        return std::vector<std::string>{};
    }

    // Opened read-write (never created) because a queue in WAL mode may need its shared-memory
    // file set up even for reading; SQLite falls back to read-only on a write-protected file.
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    auto failure = [&](std::string reason) {
        sqlite3_finalize(select);
        sqlite3_close(db);
        return makeError("Analytics queue " + path.string() + " could not be read (" + reason +
                         ").");
    };
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) return failure(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // A game writing its events at the same moment holds the file only briefly.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (sqlite3_prepare_v2(db, kSelect, -1, &select, nullptr) != SQLITE_OK) {
        return failure(sqlite3_errmsg(db));
    }

    std::vector<std::string> lines;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(select, 0);
        Json fields = Json::parse(columnText(select, 4), nullptr, false);
        if (fields.is_discarded() || !fields.is_object()) {
            return failure("event " + std::to_string(id) +
                           " has fields that are not a JSON object");
        }
        Json line = {{"id", id},
                     {"session", columnText(select, 1)},
                     {"ts", sqlite3_column_double(select, 2)},
                     {"kind", columnText(select, 3)},
                     {"fields", std::move(fields)}};
        lines.push_back(dumpJson(line));
    }
    if (rc != SQLITE_DONE) return failure(sqlite3_errmsg(db));
    sqlite3_finalize(select);
    sqlite3_close(db);
    return lines;
}

}  // namespace tp
