/*
 * Sends events in through LocalAnalytics objects and reads them back through the static
 * dumpEvents(), so the checks see what reached the disk, not what an object remembers. Writer and
 * reader share nothing but the path of a temporary directory. Events count only after start(): the
 * tests look at both sides of that call, then at a later run on the same queue, at unusable and
 * damaged queues, and at two processes writing at once. Captured log lines and trace events show
 * what is reported for stored and dropped events.
 */
#include "backends/local_analytics/local_analytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/trace.h"
#include "tests/backends/sqlite_store/store_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace tp {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::TempDir;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::SizeIs;

// A failed dump marks the test as failed but still returns an empty vector, because EXPECT does
// not leave the function. Callers therefore assert the number of rows before they index them.
std::vector<nlohmann::json> dumpedJson(const fs::path& dir) {
    auto dump = LocalAnalytics::dumpEvents(dir);
    EXPECT_TRUE(dump.ok()) << dump.error().message;
    std::vector<nlohmann::json> out;
    if (dump.ok()) {
        for (const auto& line : dump.value())
            out.push_back(nlohmann::json::parse(line));
    }
    return out;
}

// Reads the wall clock, not a steady one, because the result is compared with the stored "ts"
// values. A double holds present-day epoch seconds to finer than a microsecond.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The length check is needed as well: an empty string holds no wrong character and would pass the
// search alone.
bool isHex32(const std::string& s) {
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The order design, progression, ad, end matters: the expected tables of the first test list the
// kinds in the same order, and the row and trace counts rely on four events per call.
void reportOneOfEach(LocalAnalytics& analytics) {
    analytics.designEvent("MainMenu:PrivacyAccepted:1");
    analytics.progressionEvent(ProgressionStatus::Complete, "GamePlay", "Level", 4);
    analytics.adEvent(AdAction::FailedShow, AdType::RewardedVideo, "GamePlay", "1");
    analytics.endSession();
}

TEST(LocalAnalytics, DropsEverythingBeforeStartThenQueuesInOrder) {
    TempDir dir;
    TraceRecorder recorder;
    LocalAnalytics analytics(dir.path());
    EXPECT_TRUE(isHex32(analytics.sessionId())) << analytics.sessionId();

    // These four events come before start() and must leave no file behind. Dumping a directory
    // without a queue is not an error but gives an empty list.
    reportOneOfEach(analytics);
    EXPECT_FALSE(fs::exists(analytics.queuePath())) << "nothing may touch the disk before consent";
    EXPECT_THAT(dumpedJson(dir.path()), IsEmpty());

    // The two clock readings enclose the second batch, so each stored time must lie between them,
    // bounds included.
    const double before = nowSeconds();
    analytics.start();
    reportOneOfEach(analytics);
    const double after = nowSeconds();

    // The viewer prints these lines as they are: keys in this order, one compact object each.
    auto lines = LocalAnalytics::dumpEvents(dir.path());
    ASSERT_TRUE(lines.ok()) << lines.error().message;
    ASSERT_THAT(lines.value(), SizeIs(4));
    // The session id can go into the pattern unescaped because it is plain hex digits. Row id 1
    // also shows that the dropped events used up no ids.
    EXPECT_THAT(lines.value()[0],
                MatchesRegex(R"(\{"id":1,"session":")" + analytics.sessionId() +
                             R"(","ts":[0-9.e+]+,"kind":"design",)"
                             R"("fields":\{"id":"MainMenu:PrivacyAccepted:1"\}\})"));

    const std::vector<nlohmann::json> rows = dumpedJson(dir.path());
    ASSERT_THAT(rows, SizeIs(4));
    const char* kinds[] = {"design", "progression", "ad", "end"};
    // JSON objects compare equal whatever their key order, so this table checks only the values;
    // the text match above checks the order. The end event needs an explicit empty object, since
    // empty braces would make a JSON null.
    const nlohmann::json fields[] = {
        {{"id", "MainMenu:PrivacyAccepted:1"}},
        {{"status", "complete"}, {"part1", "GamePlay"}, {"part2", "Level"}, {"score", 4}},
        {{"action", "failed_show"},
         {"type", "rewarded_video"},
         {"sdk", "GamePlay"},
         {"placement", "1"}},
        nlohmann::json::object(),
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kinds[i]);
        EXPECT_EQ(rows[i]["id"], i + 1);
        EXPECT_EQ(rows[i]["session"], analytics.sessionId());
        EXPECT_GE(rows[i]["ts"].get<double>(), before);
        EXPECT_LE(rows[i]["ts"].get<double>(), after);
        EXPECT_EQ(rows[i]["kind"], kinds[i]);
        EXPECT_EQ(rows[i]["fields"], fields[i]);
    }

    // The trace shows all nine calls, the dropped ones with stored=false, and never the
    // wall-clock time or the session id.
    const std::vector<TraceEvent> traced = recorder.named("analytics");
    // Four dropped events, the start itself, then four stored ones: nine in all.
    const char* tracedKinds[] = {"design", "progression", "ad", "end", "start",
                                 "design", "progression", "ad", "end"};
    ASSERT_THAT(traced, SizeIs(9));
    for (std::size_t i = 0; i < traced.size(); ++i) {
        SCOPED_TRACE(formatTraceLine(traced[i]));
        // Indexes 0 to 3 are the dropped events and 4 is the start, which is traced with
        // stored=false too. Only 5 to 8 went into the queue.
        const bool stored = i > 4;
        EXPECT_EQ(traced[i].text("kind"), tracedKinds[i]);
        // Must be an ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(traced[i].field("stored"), nullptr);
        EXPECT_EQ(std::get<bool>(*traced[i].field("stored")), stored);
        EXPECT_EQ(traced[i].field("session"), nullptr);
        EXPECT_EQ(traced[i].field("ts"), nullptr);
    }
    // Index 6 is the progression event of the second batch: 5 is its design event.
    EXPECT_EQ(formatTraceLine(traced[6]),
              R"({"t":0,"frame":0,"ev":"analytics","kind":"progression","status":"complete",)"
              R"("part1":"GamePlay","part2":"Level","score":4,"stored":true})");
}

TEST(LocalAnalytics, EachRunHasItsOwnSessionAndWaitsForConsentAgain) {
    TempDir dir;
    std::string firstSession;
    {
        // The block destroys the first object before the second is made on the same directory,
        // like one run ending before the next begins.
        LocalAnalytics first(dir.path());
        first.start();
        first.designEvent("MainMenu:PrivacyAccepted:1");
        firstSession = first.sessionId();
    }

    LocalAnalytics second(dir.path());
    EXPECT_NE(second.sessionId(), firstSession);
    second.designEvent("MainMenu:QuitGame:1");
    EXPECT_THAT(dumpedJson(dir.path()), SizeIs(1)) << "the new run has not been started yet";

    LogCapture errors(LogLevel::Error);
    // A repeated start() is counted but logs no error, and the event after it is still stored
    // once, which makes two rows in the file and not three.
    second.start();
    second.start();
    EXPECT_EQ(second.startCount(), 2);
    EXPECT_THAT(errors.lines(), IsEmpty());
    second.designEvent("WolfSelection:SelectedWolf:2");

    const std::vector<nlohmann::json> rows = dumpedJson(dir.path());
    ASSERT_THAT(rows, SizeIs(2));
    EXPECT_EQ(rows[0]["session"], firstSession);
    EXPECT_EQ(rows[0]["fields"]["id"], "MainMenu:PrivacyAccepted:1");
    // Row ids belong to the file, not to the session, so the second run goes on at 2.
    EXPECT_EQ(rows[1]["id"], 2);
    EXPECT_EQ(rows[1]["session"], second.sessionId());
    EXPECT_EQ(rows[1]["fields"]["id"], "WolfSelection:SelectedWolf:2");
}

// A queue that cannot be used costs one error line and the events, never the game.
TEST(LocalAnalytics, UnusableQueueLogsOnceAndDropsEvents) {
    TempDir dir;
    // A regular file where the data dir should be: unwritable even for root.
    const fs::path blocker = dir.path() / "blocker";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the cases use the path.
    std::ofstream(blocker) << "not a folder";
    // A folder where the queue file should be: it cannot be opened, nor judged damaged.
    const fs::path folderDir = dir.path() / "folder";
    fs::create_directories(LocalAnalytics::queuePathFor(folderDir));

    struct Case {
        const char* name;
        fs::path dataDir;
    };
    for (const Case& c : {Case{"data dir below a file", blocker / "data"},
                          Case{"queue file is a folder", folderDir}}) {
        SCOPED_TRACE(c.name);
        TraceRecorder recorder;
        LogCapture errors(LogLevel::Error);
        LocalAnalytics analytics(c.dataDir);
        analytics.start();
        reportOneOfEach(analytics);
        // The second start() meets the same obstacle but must not add another error line.
        analytics.start();

        ASSERT_THAT(errors.lines(), SizeIs(1));
        EXPECT_THAT(errors.lines()[0], HasSubstr(analytics.queuePath().string()));
        for (const TraceEvent& event : recorder.named("analytics")) {
            EXPECT_FALSE(std::get<bool>(*event.field("stored"))) << formatTraceLine(event);
        }
        // Two starts and four events make six traced calls, and the loop above expects
        // stored=false on each, the starts included.
        EXPECT_THAT(recorder.named("analytics"), SizeIs(6));
    }
}

// A queue that is damaged or another program's would keep analytics off for good: it is moved
// aside, byte for byte, and a new queue takes the events.
TEST(LocalAnalytics, UnreadableQueueIsMovedAsideAndANewOneStarted) {
    struct Case {
        const char* name;
        const char* reason;
        // Writes the bad file at the queue's path; it has to run before the LocalAnalytics object
        // starts.
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"garbage bytes", "file is not a database",
         [](const fs::path& queue) {
             std::ofstream(queue) << std::string(4096, 'x') << "this is not an SQLite file";
         }},
        {"another program's database", "it holds table users, which is not ours",
         [](const fs::path& queue) {
             test::runSql(queue, "CREATE TABLE users(name TEXT); INSERT INTO users VALUES('a');");
         }},
        {"events with other columns", "its table events has other columns",
         [](const fs::path& queue) { test::runSql(queue, "CREATE TABLE events(what TEXT);"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path queue = LocalAnalytics::queuePathFor(dir.path());
        c.make(queue);
        // Read before start() touches the file, to compare with the moved copy later.
        const std::string oldBytes = test::readBytes(queue);

        // Capturing from Debug upwards makes the single warning the only line expected, with no
        // error beside it.
        LogCapture log(LogLevel::Debug);
        LocalAnalytics analytics(dir.path());
        analytics.start();
        reportOneOfEach(analytics);

        ASSERT_THAT(log.lines(), SizeIs(1)) << log.text();
        EXPECT_EQ(log.levels()[0], LogLevel::Warning);
        // The expected text stops after the reason, without a closing bracket, so more detail may
        // follow it.
        EXPECT_THAT(log.lines()[0], HasSubstr("Analytics queue " + queue.string() +
                                              " could not be read (" + c.reason));
        // The ending of the new name is not fixed here, so the file is found by its prefix. The
        // directory is fresh for each case, so exactly one match is expected.
        std::vector<fs::path> moved;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename().string().starts_with("analytics.sqlite3.corrupt-"))
                moved.push_back(entry.path());
        ASSERT_THAT(moved, SizeIs(1));
        EXPECT_THAT(log.lines()[0], HasSubstr("moved it to " + moved[0].string()));
        EXPECT_EQ(test::readBytes(moved[0]), oldBytes);
        // The four events are read through the usual path, so the new queue has taken the old
        // one's place.
        EXPECT_THAT(dumpedJson(dir.path()), SizeIs(4));
    }
}

// Two games started together share the queue: the second waits for the first's writes instead
// of failing with "database is locked".
TEST(LocalAnalytics, TwoGamesWritingAtOnceKeepEveryEvent) {
    TempDir dir;
    constexpr int kGames = 2;
    constexpr int kEvents = 300;
    std::vector<pid_t> games;
    for (int g = 0; g < kGames; ++g) {
        // The parent opens no queue before forking. Each child makes its own object, because an
        // SQLite connection must not be carried across a fork.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            LogCapture errors(LogLevel::Warning);
            LocalAnalytics analytics(dir.path());
            analytics.start();
            for (int i = 0; i < kEvents; ++i)
                analytics.designEvent("Game:Event:" + std::to_string(i));
            // Leaves without running destructors or the test framework's own ending, which belong
            // to the parent. The LocalAnalytics destructor is skipped too, so the events must
            // already be in the file by now.
            _exit(errors.lines().empty() ? 0 : 1);
        }
        games.push_back(child);
    }
    // Both children must have ended before the rows are counted. A child killed by a signal fails
    // the check as well as one that exits with 1.
    for (pid_t game : games) {
        int status = 0;
        ASSERT_EQ(waitpid(game, &status, 0), game);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a game logged a failure, status " << status;
    }
    // Two games with 300 events each must give 600 rows.
    EXPECT_THAT(dumpedJson(dir.path()), SizeIs(kGames * kEvents));
}

// Reading a damaged queue without any LocalAnalytics object returns an error that holds both the
// path and SQLite's reason.
TEST(LocalAnalytics, DumpOfCorruptQueueNamesTheFile) {
    TempDir dir;
    const fs::path queue = LocalAnalytics::queuePathFor(dir.path());
    std::ofstream(queue) << std::string(4096, 'x') << "this is not an SQLite file";

    auto dump = LocalAnalytics::dumpEvents(dir.path());
    ASSERT_FALSE(dump.ok());
    EXPECT_THAT(dump.error().message, HasSubstr(queue.string()));
    EXPECT_THAT(dump.error().message, HasSubstr("not a database"));
}

}  // namespace
}  // namespace tp
