// A store whose file can be read but not written: a read-only file, folder or file system, and a
// disk that is full at start or fills up mid-game. Every saved value must stay readable, the
// session's changes must live on in memory, and the player is told once.
//
// Each case runs in a child process, because it changes who the process is (an unprivileged user,
// so that file modes bind even when the tests run as root) or what it sees (a mount namespace
// with a read-only or a tiny file system). Cases the machine cannot set up are skipped.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "backends/sqlite_store/sqlite_store.h"
#include "engine/trace.h"
#include "tests/backends/sqlite_store/store_test_support.h"

namespace tp {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::TempDir;
using test::Value;

// What a player has saved before the file stopped taking writes.
const std::vector<std::pair<std::string, Value>> kSaved = {
    {"Policy", std::int32_t{1}},
    {"Level", std::int32_t{10}},
    {"Coins", std::int32_t{250}},
    {"Viber", std::string("On")},
    {"Speed", 1.5f},
};

// Failures found in a child, one line each; "skip: why" when the case cannot be set up here.
struct Report {
    std::string text;
    void expect(bool ok, const std::string& what) {
        if (!ok) text += what + "\n";
    }
};

// Runs body in a child process and returns its report ("" when everything held).
std::string inChild(const std::function<void(Report&)>& body) {
    int ends[2];
    if (pipe(ends) != 0) return "pipe failed";
    pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        close(ends[0]);
        Report report;
        body(report);
        const char* p = report.text.data();
        std::size_t left = report.text.size();
        while (left > 0) {
            ssize_t n = ::write(ends[1], p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(ends[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += "the child ended with status " + std::to_string(status) + "\n";
    return out;
}

#define EXPECT_CHILD_OK(report)                                          \
    do {                                                                 \
        const std::string result = (report);                             \
        if (result.starts_with("skip: ")) GTEST_SKIP() << result;        \
        EXPECT_EQ(result, "") << "failures reported by the child above"; \
    } while (0)

// Makes the process an unprivileged user owning tree, so that file modes bind (root ignores
// them). Nothing to do when the process is not root.
std::string becomeUnprivileged(const fs::path& tree) {
    if (geteuid() != 0) return "";
    constexpr uid_t kNobody = 65534;
    std::error_code ec;
    if (chown(tree.c_str(), kNobody, kNobody) != 0) return "skip: chown failed";
    for (const auto& entry : fs::recursive_directory_iterator(tree, ec))
        if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) return "skip: chown failed";
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0)
        return "skip: cannot become an unprivileged user";
    return "";
}

// A private view of the mounts, so that mounting inside the child changes nothing outside.
std::string privateMounts() {
    if (unshare(CLONE_NEWNS) != 0)
        return std::string("skip: no mount namespace: ") + strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("skip: cannot make mounts private: ") + strerror(errno);
    return "";
}

// dir, bound onto itself read-only.
std::string mountReadOnly(const fs::path& dir) {
    if (std::string why = privateMounts(); !why.empty()) return why;
    if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return std::string("skip: cannot mount read-only: ") + strerror(errno);
    return "";
}

// A small empty file system at dir.
std::string mountTiny(const fs::path& dir) {
    if (std::string why = privateMounts(); !why.empty()) return why;
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=2m") != 0)
        return std::string("skip: cannot mount a tmpfs: ") + strerror(errno);
    return "";
}

// Fills the file system holding dir until it refuses another byte.
void fillDisk(const fs::path& dir) {
    int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    close(fd);
}

// Saves kSaved in dataDir as the game would, with the log left full of them when crash says so
// (the game killed before it could fold the log into the main file).
void saveValues(const fs::path& dataDir, bool crash, Report& report) {
    pid_t child = fork();
    if (child == 0) {
        auto store = SqliteStore::open(dataDir);
        for (const auto& [key, value] : kSaved)
            test::write(*store, key, value);
        if (crash) _exit(0);  // no close, no checkpoint
        store.reset();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    report.expect(WIFEXITED(status) && WEXITSTATUS(status) == 0, "saving the values failed");
}

void expectSavedValues(const KvStore& store, Report& report, const std::string& when) {
    for (const auto& [key, value] : kSaved)
        report.expect(test::same(test::read(store, key, value), value),
                      when + ": " + key + " lost");
}

// One way a saved file stops taking writes; make runs in the child before the store opens.
struct Unwritable {
    const char* name;
    bool valuesInTheLog;
    std::function<std::string(const fs::path& dataDir)> make;
};

class UnwritableStoreTest : public ::testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableStoreTest, ReadsEverySavedValueAndKeepsChangesForTheSession) {
    TempDir tmp;
    const fs::path dataDir = tmp.path() / "data";
    const fs::path file = dataDir / "prefs.sqlite3";
    const Unwritable& how = GetParam();
    EXPECT_CHILD_OK(inChild([&](Report& report) {
        // The full disk needs its file system before the values are saved on it.
        const bool tiny = std::string(how.name) == "DiskFull";
        if (tiny) {
            fs::create_directories(dataDir);
            if (std::string why = mountTiny(dataDir); !why.empty()) {
                report.text = why;
                return;
            }
        }
        saveValues(dataDir, how.valuesInTheLog, report);
        if (std::string why = how.make(dataDir); !why.empty()) {
            report.text = why;
            return;
        }
        const std::string bytesBefore = test::readBytes(file);

        TraceRecorder trace;
        LogCapture log(LogLevel::Debug);
        auto store = SqliteStore::open(dataDir);
        expectSavedValues(*store, report, "at open");
        report.expect(log.lines().size() == 1, "expected one log line, got:\n" + log.text());
        report.expect(
            log.countContaining("Saved data at " + file.string() + " cannot be written (") == 1,
            "the line does not name the file: " + log.text());
        report.expect(log.countContaining("changes will not be kept this session.") == 1,
                      "the line does not say that changes are not kept: " + log.text());
        report.expect(!store->persistent(), "the store claims to keep changes");
        report.expect(store->file() == file, "the store does not name its file");

        // Changes play on in memory: new keys, changed keys, a key changing its type.
        store->setInt("Coins", 400);
        store->setInt("Rate", 1);
        store->setString("Level", "ten");
        report.expect(store->getInt("Coins") == 400, "a change was not kept in memory");
        report.expect(store->getInt("Rate") == 1 && store->hasKey("Rate"), "a new key was lost");
        report.expect(store->getString("Level") == "ten" && store->getInt("Level") == 0,
                      "a key changing its type reads the old value");
        report.expect(store->getInt("Policy") == 1, "an untouched value changed");
        report.expect(store->unsavedCount() == 3, "the store miscounts what it cannot keep");
        report.expect(!store->save(), "save() claims success");
        report.expect(log.lines().size() == 1, "writes logged again:\n" + log.text());
        report.expect(trace.named("store_write").empty(), "a write was traced as committed");
        const auto failed = trace.named("store_write_failed");
        report.expect(failed.size() == 3 && failed[0].text("key") == "Coins" &&
                          failed[0].integer("value") == 400 && !failed[0].text("reason").empty(),
                      "the refused writes are not traced with key, value and reason");
        store.reset();

        // The file is as it was: the next session reads what was saved, not this one's changes.
        report.expect(test::readBytes(file) == bytesBefore, "the file changed");
        LogCapture quiet(LogLevel::Debug);
        auto next = SqliteStore::open(dataDir);
        expectSavedValues(*next, report, "next session");
        report.expect(!next->hasKey("Rate"), "a change of the last session reached the file");
    }));
    // Nothing was moved aside: a good file is never quarantined for being read-only.
    for (const auto& entry : fs::directory_iterator(dataDir))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
            << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, UnwritableStoreTest,
    ::testing::Values(Unwritable{"FileMode0400", false,
                                 [](const fs::path& dir) {
                                     fs::permissions(dir / "prefs.sqlite3", fs::perms::owner_read);
                                     return becomeUnprivileged(dir.parent_path());
                                 }},
                      Unwritable{"FolderReadOnly", false,
                                 [](const fs::path& dir) {
                                     fs::permissions(dir,
                                                     fs::perms::owner_read | fs::perms::owner_exec);
                                     return becomeUnprivileged(dir.parent_path());
                                 }},
                      Unwritable{"ReadOnlyFileSystem", false, mountReadOnly},
                      Unwritable{"ReadOnlyFileSystemValuesInTheLog", true, mountReadOnly},
                      Unwritable{"DiskFull", false,
                                 [](const fs::path& dir) {
                                     fillDisk(dir);
                                     return std::string();
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// The disk filling up while the game runs: what the file holds stays, the changes since live in
// memory and are said once; when room comes back, an explicit save writes them all.
TEST(FullDiskTest, MidSessionKeepsTheFileAndTheChangesSinceThenSavesThemWhenThereIsRoom) {
    TempDir tmp;
    const fs::path dataDir = tmp.path();
    EXPECT_CHILD_OK(inChild([&](Report& report) {
        if (std::string why = mountTiny(dataDir); !why.empty()) {
            report.text = why;
            return;
        }
        auto store = SqliteStore::open(dataDir);
        report.expect(store->persistent(), "the store did not open on the tmpfs");
        for (const auto& [key, value] : kSaved)
            test::write(*store, key, value);

        fillDisk(dataDir);
        TraceRecorder trace;
        LogCapture log(LogLevel::Debug);
        // Enough changes to need new pages of the log, which the disk no longer has.
        for (int i = 0; i < 40; ++i)
            store->setString("Note" + std::to_string(i), std::string(2000, 'n'));
        store->setInt("Coins", 999);
        const auto failed = trace.named("store_write_failed");
        report.expect(!failed.empty(), "no write was refused: the disk was not full");
        report.expect(log.lines().size() == 1, "expected one log line, got:\n" + log.text());
        report.expect(log.countContaining("kept only until the game closes") == 1,
                      "the line does not say the changes are kept for the session: " + log.text());
        if (!failed.empty())
            report.expect(
                failed.back().text("reason").find("full") != std::string::npos,
                "the reason does not say the disk is full: " + failed.back().text("reason"));
        report.expect(store->getInt("Coins") == 999, "the change since the disk filled is lost");
        for (int i = 0; i < 40; ++i)
            report.expect(store->getString("Note" + std::to_string(i)).size() == 2000,
                          "a refused value is not readable");
        report.expect(store->getInt("Policy") == 1 && store->getString("Viber") == "On",
                      "a value saved before the disk filled is lost");
        report.expect(!store->save(), "save() claims success on a full disk");
        report.expect(log.lines().size() == 1, "the save logged again:\n" + log.text());

        // A second session while the disk is still full reads what the file holds.
        {
            LogCapture other(LogLevel::Debug);
            auto reader = SqliteStore::open(dataDir);
            expectSavedValues(*reader, report, "a second game on the full disk");
        }

        // Room again: the explicit save writes everything kept in memory.
        fs::remove(dataDir / "filler");
        trace.clear();
        report.expect(store->save(), "save() failed with room on the disk");
        report.expect(store->unsavedCount() == 0, "values are still only in memory");
        report.expect(trace.named("store_write").size() == 41,
                      "the values written at the save are not traced as committed");
        store.reset();
        auto reopened = SqliteStore::open(dataDir);
        report.expect(reopened->persistent(), "the store did not reopen");
        report.expect(reopened->getInt("Coins") == 999, "Coins did not reach the file");
        report.expect(reopened->getString("Note39").size() == 2000,
                      "a note did not reach the file");
    }));
}

}  // namespace
}  // namespace tp
