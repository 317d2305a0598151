// A writer killed at a random moment, round after round: the file must open, pass SQLite's own
// check and hold at least every value whose write had returned.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backends/sqlite_store/sqlite_store.h"
#include "tests/backends/sqlite_store/store_test_support.h"

namespace tp {
namespace {

using test::LogCapture;
using test::TempDir;

// Writes Counter = 1, 2, 3... and after each write has returned sends the value down the pipe.
[[noreturn]] void writeForever(const std::filesystem::path& dataDir, int out) {
    auto store = SqliteStore::open(dataDir);
    if (!store->persistent()) _exit(2);
    for (std::int32_t i = 1;; ++i) {
        store->setInt("Counter", i);
        if (write(out, &i, sizeof i) != sizeof i) _exit(3);
    }
}

TEST(StoreCrashTest, KilledWriterKeepsEveryReturnedWrite) {
    std::mt19937 rng(std::random_device{}());
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir tmp;
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            writeForever(tmp.path(), pipeEnds[1]);
        }
        close(pipeEnds[1]);

        // Let a random number of writes return, then kill at a random moment of a later one.
        const int wanted = std::uniform_int_distribution<int>(1, 100)(rng);
        std::int32_t reported = 0;
        int seen = 0;
        std::int32_t value;
        while (seen < wanted && read(pipeEnds[0], &value, sizeof value) == sizeof value) {
            reported = value;
            ++seen;
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 500)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (read(pipeEnds[0], &value, sizeof value) == sizeof value)
            reported = value;
        close(pipeEnds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
        ASSERT_GE(seen, wanted) << "the writer stopped before the kill";

        const auto file = tmp.path() / "prefs.sqlite3";
        EXPECT_EQ(test::runSql(file, "PRAGMA quick_check"), std::vector<std::string>{"ok"});
        LogCapture log(LogLevel::Debug);
        auto store = SqliteStore::open(tmp.path());
        EXPECT_TRUE(log.lines().empty());
        EXPECT_TRUE(store->persistent());
        // The write under way at the kill may or may not have been committed.
        const std::int32_t counter = store->getInt("Counter");
        EXPECT_GE(counter, reported);
        EXPECT_LE(counter, reported + 1);
    }
}

}  // namespace
}  // namespace tp
