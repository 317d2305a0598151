#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/posix_device/posix_device.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "tests/backends/posix_device/device_test_support.h"

namespace tp {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using testing_support::ScopedEnv;
using testing_support::TempDir;

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Replaces every "{root}" (the content folder) and "{tmp}" (the folder around it).
std::string expand(std::string text, const fs::path& tmp) {
    const auto replaceAll = [&text](const std::string& key, const std::string& value) {
        for (std::size_t at = text.find(key); at != std::string::npos;
             at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    };
    replaceAll("{root}", (tmp / "content").string());
    replaceAll("{tmp}", tmp.string());
    return text;
}

// Polls the device until an outcome arrives (a started opener runs on its own), for at most 30 s.
bool pollUntilAnswered(PosixDevice& device, const std::vector<bool>& outcomes) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (outcomes.empty() && std::chrono::steady_clock::now() < giveUp) {
        device.poll();
        if (outcomes.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !outcomes.empty();
}

struct UrlCase {
    const char* name;
    std::string url;     // may hold "{root}" and "{tmp}"
    std::string reason;  // "" when the link is opened
};

// A game folder "content" with a page, a sibling "content-evil" whose name starts the same, an
// "outside" folder with a secret, and a link inside content that leads outside.
class OpenUrlTest : public ::testing::Test {
  protected:
    OpenUrlTest() {
        writeFile(tmp_.path() / "content/privacy/privacy-policy.html", "<p>page</p>");
        writeFile(tmp_.path() / "content-evil/page.html", "<p>evil</p>");
        writeFile(tmp_.path() / "outside/secret.txt", "secret");
        fs::create_directory_symlink(tmp_.path() / "outside", tmp_.path() / "content/escape");
    }
    TempDir tmp_;
};

TEST_F(OpenUrlTest, OpensOnlySafeLinksAndNamesTheReasonForEveryRefusal) {
    const std::string longest = "https://example.org/" + std::string(kMaxUrlLength - 20, 'a');
    const std::vector<UrlCase> cases = {
        {"https", "https://example.org/privacy?lang=en#top", ""},
        {"https, scheme in capitals", "HTTPS://example.org/", ""},
        {"https with a port", "https://example.org:8443/a", ""},
        {"https to an IPv6 host", "https://[2001:db8::1]/", ""},
        {"https with '@' in the path", "https://example.org/@wolf", ""},
        {"https at the longest length", longest, ""},
        {"market", "market://details?id=org.timberpaw.game_2", ""},
        {"file inside content", "file://{root}/privacy/privacy-policy.html", ""},
        {"file inside content, one slash", "file:{root}/privacy/privacy-policy.html", ""},
        {"file inside content, localhost", "file://localhost{root}/privacy/privacy-policy.html",
         ""},
        {"file inside content, percent-encoded", "file://{root}/privacy/privacy%2Dpolicy.html", ""},
        {"file inside content, not there yet", "file://{root}/new/page.html", ""},
        {"file naming the content folder itself", "file://{root}/", ""},

        {"http", "http://example.org/", "scheme"},
        {"javascript", "javascript:alert(1)", "scheme"},
        {"data", "data:text/html,<b>hi</b>", "scheme"},
        {"ftp", "ftp://example.org/file", "scheme"},
        {"no scheme at all", "example.org/page", "scheme"},
        {"https without a host", "https:///path", "empty_host"},
        {"https with nothing after the slashes", "https://", "empty_host"},
        {"https without slashes", "https:example.org", "empty_host"},
        {"https with only a port", "https://:443/", "empty_host"},
        {"https with empty brackets", "https://[]/", "empty_host"},
        {"user info", "https://user@example.org/", "user_info"},
        {"user info with a password", "https://user:secret@example.org/", "user_info"},
        {"backslash hiding a host", "https://example.org\\@elsewhere.org/", "backslash"},
        {"market, package starting with a digit", "market://details?id=org.9game", "market_link"},
        {"market, empty package", "market://details?id=", "market_link"},
        {"market, trailing dot", "market://details?id=org.timberpaw.", "market_link"},
        {"market, doubled dot", "market://details?id=org..game", "market_link"},
        {"market, extra parameter", "market://details?id=org.game&referrer=x", "market_link"},
        {"market, another page", "market://search?q=wolf", "market_link"},
        {"file outside the game's folders", "file://{tmp}/outside/secret.txt",
         "outside_game_folders"},
        {"file in the system", "file:///etc/passwd", "outside_game_folders"},
        {"file in a folder whose name starts like content", "file://{tmp}/content-evil/page.html",
         "outside_game_folders"},
        {"file escaping with ..", "file://{root}/../outside/secret.txt", "outside_game_folders"},
        {"file escaping with encoded ..", "file://{root}/%2e%2E/outside/secret.txt",
         "outside_game_folders"},
        {"file escaping through a symbolic link", "file://{root}/escape/secret.txt",
         "outside_game_folders"},
        {"file on another host", "file://elsewhere{root}/privacy/privacy-policy.html", "file_host"},
        {"file with a relative path", "file:content/privacy/privacy-policy.html", "not_absolute"},
        {"file with a query", "file://{root}/privacy/privacy-policy.html?x=1", "file_query"},
        {"file with a fragment", "file://{root}/privacy/privacy-policy.html#top", "file_query"},
        {"file with a broken escape", "file://{root}/%G1.html", "bad_escape"},
        {"file with a cut-off escape", "file://{root}/page%4", "bad_escape"},
        {"file with an encoded NUL", "file://{root}/page%00.html", "control_character"},
        {"newline", "https://example.org/\nrm", "control_character"},
        {"terminal escape", "https://example.org/\x1b[31m", "control_character"},
        {"delete character", "https://example.org/\x7f", "control_character"},
        {"embedded NUL", std::string("https://example.org/\0x", 22), "control_character"},
        {"space", "https://example.org/a b", "space"},
        {"leading dash", "--help", "leading_dash"},
        {"leading dash before a link", "-https://example.org/", "leading_dash"},
        {"empty", "", "empty"},
        {"overlong", longest + "a", "too_long"},
    };

    PosixDevice device({tmp_.path() / "content"});
    std::vector<std::vector<std::string>> launched;
    device.setLauncher([&launched](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return std::optional<int>(0);
    });

    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = expand(c.url, tmp_.path());
        TraceRecorder recorder;
        auto warnings = LogCapture::only(LogLevel::Warning);
        launched.clear();

        std::vector<bool> outcomes;
        const bool opened = device.openUrl(url, [&outcomes](bool ok) { outcomes.push_back(ok); });

        if (c.reason.empty()) {
            EXPECT_TRUE(opened);
            EXPECT_THAT(launched, ElementsAre(ElementsAre("xdg-open", url)));
            // The opener's answer arrives with the next poll, as a real opener's does.
            EXPECT_THAT(outcomes, IsEmpty());
            EXPECT_THAT(recorder.named("url_opened"), IsEmpty());
            device.poll();
            EXPECT_THAT(outcomes, ElementsAre(true));
            ASSERT_THAT(recorder.named("url_opened"), SizeIs(1));
            EXPECT_EQ(recorder.named("url_opened")[0].text("url"), url);
            EXPECT_THAT(recorder.named("url_refused"), IsEmpty());
            EXPECT_THAT(warnings.lines(), IsEmpty());
        } else {
            EXPECT_FALSE(opened);
            EXPECT_THAT(outcomes, ElementsAre(false));
            EXPECT_THAT(launched, IsEmpty());
            ASSERT_THAT(recorder.named("url_refused"), SizeIs(1));
            const TraceEvent refused = recorder.named("url_refused")[0];
            EXPECT_EQ(refused.text("reason"), c.reason);
            EXPECT_EQ(refused.text("url"), url.substr(0, kMaxUrlLength));
            EXPECT_THAT(recorder.named("url_opened"), IsEmpty());
            ASSERT_THAT(warnings.lines(), SizeIs(1));
            EXPECT_THAT(warnings.lines()[0], HasSubstr(c.reason));
        }
    }
}

TEST_F(OpenUrlTest, LoggedLinksCannotWriteControlCharactersToTheTerminal) {
    PosixDevice device;
    auto warnings = LogCapture::only(LogLevel::Warning);
    EXPECT_FALSE(device.openUrl("https://example.org/\x1b]0;title\x07"));
    ASSERT_THAT(warnings.lines(), SizeIs(1));
    EXPECT_EQ(warnings.lines()[0].find('\x1b'), std::string::npos);
    EXPECT_EQ(warnings.lines()[0].find('\x07'), std::string::npos);
}

TEST_F(OpenUrlTest, FileLinksAreRefusedWhenNoFolderIsAllowed) {
    PosixDevice device;
    device.setLauncher([](const std::vector<std::string>&) { return std::optional<int>(0); });
    TraceRecorder recorder;
    EXPECT_FALSE(device.openUrl(expand("file://{root}/privacy/privacy-policy.html", tmp_.path())));
    ASSERT_THAT(recorder.named("url_refused"), SizeIs(1));
    EXPECT_EQ(recorder.named("url_refused")[0].text("reason"), "outside_game_folders");
}

TEST(OpenUrl, TheShippedPrivacyPageOpensAsAFileLink) {
    const fs::path page = fs::path(TP_CONTENT_DIR) / "privacy" / "privacy-policy.html";
    ASSERT_TRUE(fs::is_regular_file(page)) << page;
    PosixDevice device({TP_CONTENT_DIR});
    std::vector<std::string> argv;
    device.setLauncher([&argv](const std::vector<std::string>& a) {
        argv = a;
        return std::optional<int>(0);
    });
    EXPECT_TRUE(device.openUrl("file://" + page.string()));
    EXPECT_THAT(argv, ElementsAre("xdg-open", "file://" + page.string()));
}

TEST(OpenUrl, ALauncherThatFailsMakesOpenUrlFalseAndIsLogged) {
    PosixDevice device;
    device.setLauncher([](const std::vector<std::string>&) { return std::optional<int>(); });
    TraceRecorder recorder;
    auto warnings = LogCapture::only(LogLevel::Warning);
    std::vector<bool> outcomes;
    EXPECT_FALSE(
        device.openUrl("https://example.org/", [&outcomes](bool ok) { outcomes.push_back(ok); }));
    EXPECT_THAT(outcomes, ElementsAre(false));
    EXPECT_THAT(recorder.named("url_opened"), IsEmpty());
    ASSERT_THAT(recorder.named("url_open_failed"), SizeIs(1));
    EXPECT_EQ(recorder.named("url_open_failed")[0].text("url"), "https://example.org/");
    EXPECT_THAT(warnings.lines(), SizeIs(1));
}

// The real start through posix_spawnp, with a stand-in xdg-open on PATH that writes down how many
// arguments it got and what they were. A link full of shell syntax must arrive as one argument,
// untouched.
TEST(OpenUrl, StartsXdgOpenWithTheLinkAsItsOnlyArgumentAndNoShell) {
    TempDir tmp;
    const fs::path out = tmp.path() / "args.txt";
    const fs::path script = tmp.path() / "xdg-open";
    {
        std::ofstream s(script);
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".part'\nmv '"
          << out.string() << ".part' '" << out.string() << "'\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    ScopedEnv path("PATH", tmp.path().string() + ":/usr/bin:/bin");

    const fs::path pwned = tmp.path() / "pwned";
    const std::string url =
        "https://example.org/?a=1&b=$(touch${IFS}" + pwned.string() + ");c=`id`|d>e'\"";
    PosixDevice device;
    TraceRecorder recorder;
    std::vector<bool> outcomes;
    ASSERT_TRUE(device.openUrl(url, [&outcomes](bool ok) { outcomes.push_back(ok); }));

    // The stand-in runs on its own; wait for its exit status rather than for a set time.
    EXPECT_TRUE(pollUntilAnswered(device, outcomes));
    EXPECT_THAT(outcomes, ElementsAre(true));
    EXPECT_THAT(recorder.named("url_opened"), SizeIs(1));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(pwned));
}

// The opener's exit status decides: a handler that reports failure (xdg-open exits non-zero when
// nothing on the desktop takes the link) means the link did not open.
TEST(OpenUrl, OnlyAnOpenerThatExitsWithZeroCountsAsOpened) {
    struct Case {
        const char* opener;
        bool opened;
    };
    for (Case c : {Case{"true", true}, Case{"false", false}}) {
        SCOPED_TRACE(c.opener);
        PosixDevice device;
        device.setOpener(c.opener);
        TraceRecorder recorder;
        auto warnings = LogCapture::only(LogLevel::Warning);
        std::vector<bool> outcomes;
        ASSERT_TRUE(device.openUrl("https://example.org/",
                                   [&outcomes](bool ok) { outcomes.push_back(ok); }));
        EXPECT_TRUE(pollUntilAnswered(device, outcomes));
        device.poll();
        EXPECT_THAT(outcomes, ElementsAre(c.opened));
        EXPECT_THAT(recorder.named("url_opened"), SizeIs(c.opened ? 1 : 0));
        ASSERT_THAT(recorder.named("url_open_failed"), SizeIs(c.opened ? 0 : 1));
        if (!c.opened) {
            EXPECT_EQ(recorder.named("url_open_failed")[0].text("error"),
                      "false exited with status 1");
            EXPECT_THAT(warnings.lines(), SizeIs(1));
        }
    }
}

TEST(OpenUrl, AMissingXdgOpenMakesOpenUrlFalseAndIsLogged) {
    TempDir empty;
    ScopedEnv path("PATH", empty.path().string());
    PosixDevice device;
    TraceRecorder recorder;
    auto warnings = LogCapture::only(LogLevel::Warning);
    EXPECT_FALSE(device.openUrl("https://example.org/"));
    EXPECT_THAT(recorder.named("url_opened"), IsEmpty());
    ASSERT_THAT(recorder.named("url_open_failed"), SizeIs(1));
    EXPECT_THAT(recorder.named("url_open_failed")[0].text("error"), HasSubstr("xdg-open"));
    ASSERT_THAT(warnings.lines(), SizeIs(1));
    EXPECT_THAT(warnings.lines()[0], HasSubstr("xdg-open"));
}

}  // namespace
}  // namespace tp
