// Writing files without trusting their paths: a planted link is replaced, never followed, and
// files and folders come out private whatever the umask.
#include "engine/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks at the path itself, since symlink_status does not follow a link, so a link left in place
// could not pass with its target's mode. The mask with perms::all keeps the nine read, write and
// execute bits and drops setuid, setgid and sticky, so tests can compare for equality.
fs::perms mode(const fs::path& path) {
    return fs::symlink_status(path).permissions() & fs::perms::all;
}

class SafeFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters inside this very buffer, so it has to be a
        // writable string, and dir_ may only be taken from it after the call.
        std::string pattern = (fs::temp_directory_path() / "tp-safe-file-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The umask belongs to the whole process, so the old value is kept for TearDown. With it
        // at 0, a private mode can come only from the code under test.
        oldMask_ = ::umask(0);  // the most permissive: nothing taken away
        std::ofstream(victim()) << "keep me";
    }
    void TearDown() override {
        ::umask(oldMask_);
        // The error_code overload reports a failed removal here instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path victim() const { return dir_ / "victim.txt"; }

    fs::path dir_;
    mode_t oldMask_ = 0;
};

constexpr fs::perms kPrivateFile = fs::perms::owner_read | fs::perms::owner_write;

TEST_F(SafeFile, BothWritersReplaceAPlantedLinkAndLeaveItsTargetAlone) {
    const struct {
        const char* name;
        bool streamed;
    } cases[] = {{"whole file", false}, {"streamed file", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / (std::string(c.name) + ".out");
        // The link sits at exactly the path to be written, so a writer that followed it would
        // change the victim's text.
        fs::create_symlink(victim(), file);
        if (c.streamed) {
            auto stream = tp::StreamedFile::create(file);
            ASSERT_TRUE(stream) << stream.error().message;
            **stream << "line one\n" << std::flush;
            // Readable while it is being written.
            EXPECT_EQ(contents(file), "line one\n");
            **stream << "line two\n";
            ASSERT_TRUE((*stream)->close());
            EXPECT_EQ(contents(file), "line one\nline two\n");
        } else {
            ASSERT_TRUE(tp::writeFileAtomically(file, "new bytes"));
            EXPECT_EQ(contents(file), "new bytes");
        }
        EXPECT_EQ(contents(victim()), "keep me");
        EXPECT_FALSE(fs::is_symlink(file));
        EXPECT_EQ(mode(file), kPrivateFile);
    }
    // Nothing but the two files, the victim and the links' replacements: no temporary left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
}

TEST_F(SafeFile, ReplacesAnOldFileWholeAndFailsWithTheNameWhereNoFolderIs) {
    const fs::path file = dir_ / "cache.bin";
    // The long text (20 bytes) goes first because a shorter one (5 bytes) written over it without
    // truncation would leave the old tail behind.
    ASSERT_TRUE(tp::writeFileAtomically(file, "a long first version"));
    ASSERT_TRUE(tp::writeFileAtomically(file, "short"));
    EXPECT_EQ(contents(file), "short");

    // victim.txt is a regular file, so no path can exist beneath it and both writers have to fail,
    // naming the whole path.
    const fs::path nowhere = dir_ / "victim.txt" / "inside-a-file.bin";
    const auto whole = tp::writeFileAtomically(nowhere, "x");
    ASSERT_FALSE(whole);
    EXPECT_NE(whole.error().message.find(nowhere.string()), std::string::npos);
    const auto streamed = tp::StreamedFile::create(nowhere);
    ASSERT_FALSE(streamed);
    EXPECT_NE(streamed.error().message.find(nowhere.string()), std::string::npos);
}

TEST_F(SafeFile, APipeOrDeviceIsWrittenWhereItIs) {
    const fs::path fifo = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader keeps the pipe open so the writer's open does not wait.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto stream = tp::StreamedFile::create(fifo);
    ASSERT_TRUE(stream) << stream.error().message;
    **stream << "through the pipe\n";
    EXPECT_TRUE((*stream)->close());
    char text[64] = {};
    // The text is 17 bytes with its newline. The buffer is zeroed and larger, so it stays
    // terminated for the string comparison below.
    EXPECT_EQ(::read(reader, text, sizeof text), 17);
    ::close(reader);
    EXPECT_EQ(std::string(text), "through the pipe\n");
    // Still a pipe: replacing it with a regular file, as is done for a link, would cut off the
    // reader.
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    EXPECT_TRUE(tp::writeFileAtomically("/dev/null", "nothing"));
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
}

TEST_F(SafeFile, FoldersAreMadePrivateAndExistingOnesAreLeftAsTheyAre) {
    const fs::path deep = dir_ / "data" / "navmesh";
    // Two levels are missing here, and the checks below want the parent as private as the leaf
    // (0700).
    ASSERT_TRUE(tp::makePrivateFolder(deep));
    EXPECT_EQ(mode(dir_ / "data"), fs::perms::owner_all);
    EXPECT_EQ(mode(deep), fs::perms::owner_all);

    // Mode 0750 differs from what a new folder gets, so a call that reset the mode of an existing
    // folder would show.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ASSERT_TRUE(tp::makePrivateFolder(dir_));
    EXPECT_EQ(mode(dir_), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

    const auto blocked = tp::makePrivateFolder(victim() / "sub");
    ASSERT_FALSE(blocked);
    EXPECT_NE(blocked.error().message.find("sub"), std::string::npos);
}

}  // namespace
