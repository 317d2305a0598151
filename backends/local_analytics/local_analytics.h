// LocalAnalytics: the analytics service that keeps every event on this machine. Events are
// appended to an SQLite queue, `<dataDir>/analytics.sqlite3`, and nothing is ever sent anywhere;
// `dumpEvents` reads the queue back for the viewer command and for tests.
//
// Privacy: nothing touches the disk before the first start(). Events reported before it are
// dropped (traced with "stored": false), never kept for later.
//
// Queue layout, one row per event:
//   events(id INTEGER PRIMARY KEY, session TEXT, ts REAL, kind TEXT, fields TEXT)
// where session is this run's id (32 lower-case hex digits), ts the wall-clock time of the call
// in unix seconds, kind one of design|progression|ad|end, and fields a JSON object with the
// event's own fields: design {"id"}; progression {"status","part1","part2","score"};
// ad {"action","type","sdk","placement"}; end {}.
//
// Every call also emits one trace event "analytics" with "kind" (start, stop, design,
// progression, ad, end), the same fields as above, and "stored" (whether the row reached the queue;
// always false for start and stop, which are not themselves queued). Session id and timestamp stay
// out of the trace so traces remain deterministic.
//
// Cost: one prepared insert per event in WAL mode with synchronous=NORMAL, tens of
// microseconds; a power cut may lose the last few events. Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"
#include "engine/trace.h"
#include "platform/analytics_service.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tp {

class LocalAnalytics : public AnalyticsService {
  public:
    // Makes a fresh random session id; does not touch the disk.
    explicit LocalAnalytics(std::filesystem::path dataDir);
    ~LocalAnalytics() override;
    LocalAnalytics(const LocalAnalytics&) = delete;
    LocalAnalytics& operator=(const LocalAnalytics&) = delete;

    // The first call creates the data dir if needed and opens the queue. A queue file that is
    // damaged or not ours is moved aside as "analytics.sqlite3.corrupt-<UTC time>" (one warning)
    // and a new one started; another copy of the game writing at the same moment is waited for
    // up to 2 s. If the queue still cannot be used, one error line is logged and every later
    // event is dropped. Further calls only count.
    void start() override;
    // Later events are dropped (traced with "stored": false) until the next start(); nothing
    // already queued is touched.
    void stop() override;
    void designEvent(std::string_view eventId) override;
    void progressionEvent(ProgressionStatus status, std::string_view part1, std::string_view part2,
                          std::int32_t score) override;
    void adEvent(AdAction action, AdType type, std::string_view sdkName,
                 std::string_view placement) override;
    void endSession() override;

    // This run's session id: 32 lower-case hex digits (128 random bits).
    const std::string& sessionId() const { return sessionId_; }
    // How many times start() has been called.
    int startCount() const { return startCount_; }
    // The queue file this object writes to (whether or not it exists yet).
    const std::filesystem::path& queuePath() const { return queuePath_; }

    // The queue file name inside a data dir.
    static std::filesystem::path queuePathFor(const std::filesystem::path& dataDir);

    // Every stored event of the queue in `dataDir`, oldest first, one compact JSON object per
    // line: {"id":1,"session":"…","ts":…,"kind":"design","fields":{"id":"…"}}. A missing queue
    // gives an empty list; an unreadable or corrupt one gives an Error naming the file.
    static Result<std::vector<std::string>> dumpEvents(const std::filesystem::path& dataDir);

  private:
    void open();
    void close();
    // Stores one event (if started and open) and traces it; `fields` are the event's own fields.
    void record(std::string_view kind, TraceFields fields);
    bool insert(std::string_view kind, const TraceFields& fields);

    std::filesystem::path dataDir_;
    std::filesystem::path queuePath_;
    std::string sessionId_;
    int startCount_ = 0;
    bool stopped_ = false;
    bool openFailed_ = false;
    bool insertErrorLogged_ = false;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

}  // namespace tp
