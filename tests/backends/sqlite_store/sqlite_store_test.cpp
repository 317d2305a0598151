// The SQLite store against real files in temporary folders: reading, writing, reopening,
// damaged and foreign files, unusable folders and a write that the disk refuses.
#include "backends/sqlite_store/sqlite_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "engine/trace.h"
#include "tests/backends/sqlite_store/store_test_support.h"

namespace tp {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::TempDir;
using ::testing::HasSubstr;

using test::read;
using test::same;
using test::Value;
using test::write;

// A first start is normal, so it has to be silent: no warning about a missing file or folder.
TEST(SqliteStoreTest, FreshStoreReadsDefaultsAndCreatesItsFolder) {
    TempDir tmp;
    // Neither of these two levels exists yet, so opening has to create the whole path.
    fs::path dataDir = tmp.path() / "share" / "timberpaw";
    // Captured from Debug upwards, so an empty capture at the end means that nothing was logged at
    // these levels.
    LogCapture log(LogLevel::Debug);
    auto store = SqliteStore::open(dataDir);

    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(store->file(), dataDir / "prefs.sqlite3");
    EXPECT_TRUE(fs::is_regular_file(dataDir / "prefs.sqlite3"));
    EXPECT_EQ(store->getInt("Level"), 0);
    EXPECT_EQ(store->getFloat("Level"), 0.0f);
    EXPECT_EQ(store->getString("Viber"), "");
    // Getters return 0 or empty text for a missing key, the same as for a stored zero. Only
    // hasKey() tells the two apart.
    EXPECT_FALSE(store->hasKey("Level"));
    EXPECT_TRUE(log.lines().empty());
}

TEST(SqliteStoreTest, EveryTypeRoundTripsAndSurvivesReopening) {
    // The keys double as labels in failure texts. The values sit at the edges where a conversion
    // would lose something: the integer limits, the smallest float, infinity and NaN. The text
    // with a NUL is built with an explicit length of 3, since it would otherwise stop after "a".
    // An empty key is valid too.
    const std::vector<std::pair<std::string, Value>> cases = {
        {"zero", std::int32_t{0}},
        {"negative", std::int32_t{-250}},
        {"int min", std::numeric_limits<std::int32_t>::min()},
        {"int max", std::numeric_limits<std::int32_t>::max()},
        {"quarter", 0.25f},
        {"huge float", -3.5e30f},
        {"smallest float", std::numeric_limits<float>::denorm_min()},
        {"infinity", std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"empty text", std::string()},
        {"short text", std::string("On")},
        {"utf-8 text", std::string("W\xc3\xb6lfe \xe2\x9c\x93")},
        {"text with nul", std::string("a\0b", 3)},
        {"long text", std::string(100000, 'x')},
        {"", std::string("empty key")},
    };
    TempDir tmp;
    {
        // The inner scope closes the store, so the second half reads from the file and not from
        // anything kept in memory.
        auto store = SqliteStore::open(tmp.path());
        for (const auto& [key, value] : cases) {
            write(*store, key, value);
            EXPECT_TRUE(store->hasKey(key)) << key;
            // same() is used instead of == because NaN is not equal to itself and would fail even
            // when stored correctly.
            EXPECT_TRUE(same(read(*store, key, value), value)) << key;
        }
        // A second write replaces the first.
        store->setInt("negative", -251);
    }
    LogCapture log(LogLevel::Debug);
    auto reopened = SqliteStore::open(tmp.path());
    for (const auto& [key, value] : cases) {
        // The overwritten key has to come back as -251; the others keep the value from the table.
        Value expected = key == "negative" ? Value{std::int32_t{-251}} : value;
        EXPECT_TRUE(same(read(*reopened, key, value), expected)) << key;
    }
    EXPECT_TRUE(log.lines().empty());
}

// The type belongs to the stored value, and a getter of another type behaves as if the key were
// missing. hasKey() does not look at the type.
TEST(SqliteStoreTest, KeyOfAnotherTypeReadsAsAbsent) {
    auto store = SqliteStore::openInMemory();
    store->setInt("Sound", 2);
    store->setFloat("Speed", 1.5f);
    store->setString("Viber", "7");
    EXPECT_EQ(store->getFloat("Sound"), 0.0f);
    EXPECT_EQ(store->getString("Sound"), "");
    EXPECT_EQ(store->getInt("Speed"), 0);
    EXPECT_EQ(store->getString("Speed"), "");
    EXPECT_EQ(store->getInt("Viber"), 0);  // no conversion of "7"
    EXPECT_EQ(store->getFloat("Viber"), 0.0f);

    // Writing another type replaces the value and its type.
    store->setString("Sound", "On");
    // The old integer 2 must be gone, not kept beside the new text: a key holds one value at a
    // time.
    EXPECT_EQ(store->getInt("Sound"), 0);
    EXPECT_EQ(store->getString("Sound"), "On");
    EXPECT_TRUE(store->hasKey("Sound"));
}

// Each setter leaves one event, in the order of the calls.
TEST(SqliteStoreTest, EveryWriteEmitsItsTraceEvent) {
    auto store = SqliteStore::openInMemory();
    TraceRecorder recorder;
    store->setInt("Coins", 200);
    store->setFloat("Volume", 0.5f);
    store->setString("Viber", "On");
    // A read is mixed in to show that it is not traced: the count below stays at three.
    store->getInt("Coins");

    auto events = recorder.named("store_write");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].text("key"), "Coins");
    EXPECT_EQ(events[0].integer("value"), 200);
    EXPECT_EQ(events[1].text("key"), "Volume");
    // A float is traced as a double. The type is checked first because std::get throws on the
    // wrong alternative. The value 0.5 is exact in both types, so no tolerance is needed.
    ASSERT_TRUE(std::holds_alternative<double>(*events[1].field("value")));
    EXPECT_EQ(std::get<double>(*events[1].field("value")), 0.5);
    EXPECT_EQ(events[2].text("key"), "Viber");
    EXPECT_EQ(events[2].text("value"), "On");
}

// In write-ahead-log mode SQLite puts new data in a side file first. save() has to move it into
// the main file, so that the main file is complete without the side file.
TEST(SqliteStoreTest, SaveEmptiesTheLogIntoTheMainFile) {
    TempDir tmp;
    auto store = SqliteStore::open(tmp.path());
    store->setInt("Policy", 1);
    fs::path wal = tmp.path() / "prefs.sqlite3-wal";
    ASSERT_TRUE(fs::exists(wal)) << "the store is not in write-ahead-log mode";
    // A log with content shows that the value has not merely gone straight to the main file, which
    // would make the check after save() meaningless.
    EXPECT_GT(fs::file_size(wal), 0u);

    EXPECT_TRUE(store->save());
    // The size must drop to zero. An ordinary checkpoint copies the data but leaves the log file
    // at its length, so this asks for one that truncates.
    EXPECT_EQ(fs::file_size(wal), 0u);
    // With the log empty the main file alone holds the value.
    EXPECT_EQ(
        test::runSql(tmp.path() / "prefs.sqlite3", "SELECT value FROM kv WHERE key = 'Policy'"),
        std::vector<std::string>{"1"});

    auto memory = SqliteStore::openInMemory();
    EXPECT_FALSE(memory->persistent());
    // A store in memory has nowhere to save to, so it reports false and the caller can tell that
    // nothing was kept.
    EXPECT_FALSE(memory->save());
}

// A file at the store's path that the store cannot use as its own.
struct BadFile {
    // Also used as the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* reason;  // part of the log line
    std::function<void(const fs::path&)> make;
};

void makeRandomBytes(const fs::path& file) {
    // A fixed seed gives the same 5000 bytes on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string bytes(5000, '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng());
    test::writeBytes(file, bytes);
    // A log beside it must move too, or it would be replayed into the fresh store.
    test::writeBytes(fs::path(file.string() + "-wal"), "stale log");
}

// A healthy SQLite file that belongs to something else. It passes SQLite's own checks, so the
// store has to look at the tables to recognise it. The name 'Coins' is there to show that its data
// does not leak into the new store.
void makeForeignDatabase(const fs::path& file) {
    test::runSql(file,
                 "CREATE TABLE users(name TEXT, score INTEGER);"
                 "INSERT INTO users VALUES('Coins', 5);");
}

// The table has the right name but lacks the type column, so checking for the name alone would
// accept it.
void makeKvWithOtherColumns(const fs::path& file) {
    test::runSql(file,
                 "CREATE TABLE kv(key TEXT PRIMARY KEY, value);"
                 "INSERT INTO kv VALUES('Coins', 5);");
}

// A database of ours whose second page, a leaf of the kv table, is overwritten with junk: the
// header is fine, the check is not.
void makeDamagedDatabase(const fs::path& file) {
    std::string rows;
    // 400 rows make the file longer than three pages, so the page to be damaged exists and is in
    // use.
    for (int i = 0; i < 400; ++i) {
        rows += "INSERT INTO kv VALUES('key" + std::to_string(i) + "', 'int', " +
                std::to_string(i) + ");";
    }
    // The page size has to come before the table: SQLite cannot simply change it once the database
    // has content. The damage below counts on pages of 4096 bytes.
    test::runSql(file,
                 "PRAGMA page_size=4096;"
                 "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);" +
                     rows);
    std::string bytes = test::readBytes(file);
    // In a helper a fatal assertion returns from the helper alone, which is also why it has to
    // return void.
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // Bytes 4096 to 8191 are page two. Page one, with the file header and the schema, stays
    // intact, so the file opens normally and only a check of its content finds the damage.
    for (std::size_t i = 4096; i < 2 * 4096; ++i)
        bytes[i] = static_cast<char>(0xa5);
    test::writeBytes(file, bytes);
}

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

// A file that cannot be used must neither stop the game nor be lost: it is renamed, a new store
// takes its place, and one warning tells the player where the old data went.
TEST_P(BadFileTest, IsMovedAsideAndTheStoreStartsWithDefaults) {
    TempDir tmp;
    const fs::path file = tmp.path() / "prefs.sqlite3";
    GetParam().make(file);
    // Read before the store is opened, since opening moves the file away from this path.
    const std::string oldBytes = test::readBytes(file);
    const bool hadLog = fs::exists(file.string() + "-wal");

    std::unique_ptr<SqliteStore> store;
    // Started after the bad file was made, so the capture holds only what open() itself reports.
    LogCapture log(LogLevel::Debug);
    store = SqliteStore::open(tmp.path());

    ASSERT_EQ(log.lines().size(), 1u);
    const LogLevel level = log.levels().front();
    const std::string& line = log.lines().front();
    EXPECT_EQ(level, LogLevel::Warning);
    EXPECT_THAT(line, HasSubstr("Saved data at " + file.string() + " could not be read ("));
    EXPECT_THAT(line, HasSubstr(GetParam().reason));
    EXPECT_THAT(line, HasSubstr("and started with default settings."));

    // The old file is kept, byte for byte, at the name the line gives.
    std::vector<fs::path> moved;
    // The end of the new name is not known in advance, so the folder is searched by prefix. The
    // side files moved along with it share that prefix and are left out, or the count of one below
    // would fail.
    for (const auto& entry : fs::directory_iterator(tmp.path())) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("prefs.sqlite3.corrupt-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm")) {
            moved.push_back(entry.path());
        }
    }
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_THAT(line, HasSubstr("moved it to " + moved[0].string() + " and"));
    EXPECT_EQ(test::readBytes(moved[0]), oldBytes);
    // Only the random-bytes case puts a log beside the file; the others have none to check.
    if (hadLog) {
        EXPECT_EQ(test::readBytes(moved[0].string() + "-wal"), "stale log");
    }

    EXPECT_TRUE(store->persistent());
    // Two of the bad files hold a row for 'Coins', so finding the key here would mean that foreign
    // data had been taken over.
    EXPECT_FALSE(store->hasKey("Coins"));
    store->setInt("Coins", 9);
    // Closes the store so that the next open reads the replacement file from disk.
    store.reset();

    LogCapture later(LogLevel::Debug);
    auto reopened = SqliteStore::open(tmp.path());
    EXPECT_EQ(reopened->getInt("Coins"), 9);
    // No second warning: the replacement is accepted as the store's own file and not moved aside
    // again.
    EXPECT_TRUE(later.lines().empty());
}

// The reasons for random bytes and for the damaged page are SQLite's own error texts; the other
// two describe a readable database that does not fit.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(
        BadFile{"RandomBytes", "file is not a database", makeRandomBytes},
        BadFile{"ForeignDatabase", "another program, holding table 'users'", makeForeignDatabase},
        BadFile{"KvWithOtherColumns", "does not have the columns", makeKvWithOtherColumns},
        BadFile{"DamagedPage", "malformed", makeDamagedDatabase}),
    [](const auto& info) { return std::string(info.param.name); });

// A data folder that cannot hold the store; even root cannot get past these.
struct BadFolder {
    const char* name;
    // Prepares tmp and returns the data folder to open.
    std::function<fs::path(const fs::path& tmp)> make;
};

class BadFolderTest : public ::testing::TestWithParam<BadFolder> {};

// With no usable folder the store falls back to memory. Writes and reads work as usual for the
// session, and only persistent() and save() show the difference.
TEST_P(BadFolderTest, GivesOneErrorAndAStoreInMemory) {
    TempDir tmp;
    // The obstacle is put in place before the capture begins, so the one line counted below comes
    // from open().
    const fs::path dataDir = GetParam().make(tmp.path());
    LogCapture log(LogLevel::Debug);
    auto store = SqliteStore::open(dataDir);

    ASSERT_EQ(log.lines().size(), 1u);
    const LogLevel level = log.levels().front();
    const std::string& line = log.lines().front();
    EXPECT_EQ(level, LogLevel::Error);
    EXPECT_THAT(line, HasSubstr("Cannot save in " + dataDir.string() + " ("));
    EXPECT_THAT(line, HasSubstr("; playing on without saving: settings and progress will not be "
                                "kept this session."));

    EXPECT_FALSE(store->persistent());
    store->setInt("Coins", 100);
    store->setString("Viber", "On");
    EXPECT_EQ(store->getInt("Coins"), 100);
    EXPECT_EQ(store->getString("Viber"), "On");
    EXPECT_FALSE(store->save());
    // Still the single line from opening: the writes, the reads and the failed save() add no
    // further errors.
    EXPECT_EQ(log.lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, BadFolderTest,
    ::testing::Values(BadFolder{"UnderARegularFile",
                                [](const fs::path& tmp) {
                                    // The parent of the data folder is a regular file, so the
                                    // folder cannot be created at all.
                                    test::writeBytes(tmp / "file", "not a folder");
                                    return tmp / "file" / "timberpaw";
                                }},
                      BadFolder{"IsARegularFile",
                                [](const fs::path& tmp) {
                                    // The data folder's own path is taken by a regular file.
                                    test::writeBytes(tmp / "file", "not a folder");
                                    return tmp / "file";
                                }},
                      BadFolder{"StoreFileIsAFolder",
                                [](const fs::path& tmp) {
                                    // The folder is fine here, but a directory sits where the
                                    // database file belongs, so the failure comes later, when the
                                    // file is opened.
                                    fs::create_directories(tmp / "data" / "prefs.sqlite3");
                                    return tmp / "data";
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// The disk filling up mid-game: in a child process whose files may not grow past 1 MiB, large
// writes fail. The child reports through its exit code what went wrong, if anything.
TEST(SqliteStoreTest, WriteRefusedByTheDiskIsLoggedOnceAndLosesNothingElse) {
    TempDir tmp;
    // The fork comes before any store is opened, because an SQLite connection must not be carried
    // into a child process. The child also keeps the file size limit away from the other tests.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = SqliteStore::open(tmp.path());
        store->setInt("Coins", 7);
        // Going over the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write fails with an error that the store can handle.
        signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both 1,048,576 bytes. Each value written below is 4 MiB, four
        // times that, so it cannot fit.
        rlimit limit{1 << 20, 1 << 20};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
        LogCapture log(LogLevel::Debug);
        // Five failures of the same key must give one line in the log, not five.
        for (int i = 0; i < 5; ++i)
            store->setString("Big", std::string(4 << 20, 'b'));
        if (log.lines().size() != 1 || log.levels()[0] != LogLevel::Error) _exit(11);
        // Failures leave through exit codes because a failed expectation in the child would not
        // reach the parent's test result.
        if (log.lines()[0].find("Could not save 'Big'") == std::string::npos) _exit(12);
        // Refused by the file, the value is still there for the rest of the session.
        if (store->getString("Big").size() != 4u << 20) _exit(13);
        // A small value still gets through after the large ones were refused, so one failed write
        // does not turn the store off.
        store->setInt("Coins", 8);
        if (store->getInt("Coins") != 8) _exit(14);
        // _exit() skips destructors and exit handlers, so the child does not run the test
        // program's own shutdown. The store is not closed properly either, and the parent below
        // has to recover its last write.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself, so a death by signal is
    // ruled out first.
    ASSERT_TRUE(WIFEXITED(status)) << "the writer crashed, status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the exit codes in the child above";

    LogCapture log(LogLevel::Debug);
    auto store = SqliteStore::open(tmp.path());
    // The last small write has reached the disk. 'Big' lived only in the child's memory and is
    // gone, and the interrupted log is recovered without a warning.
    EXPECT_EQ(store->getInt("Coins"), 8);
    EXPECT_FALSE(store->hasKey("Big"));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace tp
