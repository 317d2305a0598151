/*
 * Checks that moveAside renames a database file together with its -wal and -shm companions, to a
 * name built from the time passed in. Each parameterized case fills a fresh temporary folder with
 * those three files and the names already taken, makes one move and reads the contents back. A
 * separate test covers a source that does not exist.
 */
#include "backends/sqlite_store/store_quarantine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/backends/sqlite_store/store_test_support.h"

namespace tp {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Fixed rather than read from the clock, so the cases can spell out whole names: 10:15:00 on this
// day gives 20261223-101500.
const system_clock::time_point kNow =
    sys_days{year{2026} / December / 23} + hours{10} + minutes{15} + seconds{0};

struct Case {
    const char* name;
    std::vector<std::string> taken;  // names already there
    std::string expected;            // the name the file moves to
};

class MoveAsideTest : public ::testing::TestWithParam<Case> {};

TEST_P(MoveAsideTest, MovesTheFileAndItsCompanionsToAFreeName) {
    test::TempDir tmp;
    const fs::path file = tmp.path() / "prefs.sqlite3";
    // Three different contents, so that a companion landing under the wrong suffix is noticed.
    test::writeBytes(file, "main");
    test::writeBytes(file.string() + "-wal", "log");
    test::writeBytes(file.string() + "-shm", "index");
    // Each taken file holds its own name, which lets the last loop detect an overwrite.
    for (const std::string& name : GetParam().taken)
        test::writeBytes(tmp.path() / name, name);

    Result<fs::path> moved = moveAside(file, kNow);

    ASSERT_TRUE(moved.ok()) << moved.error().message;
    EXPECT_EQ(moved.value(), tmp.path() / GetParam().expected);
    EXPECT_EQ(test::readBytes(moved.value()), "main");
    EXPECT_EQ(test::readBytes(moved.value().string() + "-wal"), "log");
    EXPECT_EQ(test::readBytes(moved.value().string() + "-shm"), "index");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    EXPECT_FALSE(fs::exists(file.string() + "-shm"));
    for (const std::string& name : GetParam().taken) {
        EXPECT_EQ(test::readBytes(tmp.path() / name), name) << "overwrote " << name;
    }
}

// In CompanionTaken the main file could use -1, but its -shm name is occupied, so all three must
// go on to -2.
INSTANTIATE_TEST_SUITE_P(
    Names, MoveAsideTest,
    ::testing::Values(Case{"Free", {}, "prefs.sqlite3.corrupt-20261223-101500"},
                      Case{"Taken",
                           {"prefs.sqlite3.corrupt-20261223-101500"},
                           "prefs.sqlite3.corrupt-20261223-101500-1"},
                      Case{"CompanionTaken",
                           {"prefs.sqlite3.corrupt-20261223-101500",
                            "prefs.sqlite3.corrupt-20261223-101500-1-shm"},
                           "prefs.sqlite3.corrupt-20261223-101500-2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MoveAsideFailureTest, MissingFileIsAnError) {
    test::TempDir tmp;
    Result<fs::path> moved = moveAside(tmp.path() / "prefs.sqlite3", kNow);
    ASSERT_FALSE(moved.ok());
    EXPECT_NE(moved.error().message.find("prefs.sqlite3"), std::string::npos);
}

}  // namespace
}  // namespace tp
