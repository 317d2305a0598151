/*
 * Builds a small content folder on disk and checks which privacy-page settings turn into a link
 * and which give none. A table of settings goes through privacyPageLink first; then the shipped
 * page's link is handed to the desktop's UrlPolicy, and the page is deleted to see the link
 * disappear. The last test compares gameContentFolder() with the folder a FrontEndRun uses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "backends/posix_device/url_policy.h"
#include "game/front_end/privacy_page.h"
#include "tests/game/screens/front_end_run.h"

namespace tp {
namespace {

namespace fs = std::filesystem;

// A content folder whose name needs escaping, with the shipped page and one other file.
struct ContentFolder {
    test::TempDir temp;
    fs::path root = temp.path();
    fs::path content = root / "my game" / "content";
    ContentFolder() {
        fs::create_directories(content / "privacy");
        fs::create_directories(content / "scenes");
        std::ofstream(content / "privacy" / "privacy-policy.html") << "<p>policy</p>";
        std::ofstream(content / "scenes" / "main_menu.json") << "{}";
    }
};

TEST(PrivacyPage, OnlyHttpsAddressesAndTheShippedPageAreOpened) {
    ContentFolder folder;
    // canonical() needs an existing path, so the folder is built first. Only the space in "my
    // game" is escaped here; the temporary root goes in as it is.
    const std::string page = "file://" + fs::canonical(folder.root).generic_string() +
                             "/my%20game/content/privacy/privacy-policy.html";
    struct Case {
        const char* setting;
        std::optional<std::string> link;
    };
    // An upper-case scheme counts as https and the address comes back unchanged.
    // "scenes/../privacy/..." collapses to the shipped page, while scenes/main_menu.json exists
    // and still gives no link.
    const Case cases[] = {
        {"https://timberpaw.example/privacy", "https://timberpaw.example/privacy"},
        {"HTTPS://timberpaw.example/privacy", "HTTPS://timberpaw.example/privacy"},
        {"privacy/privacy-policy.html", page},
        {"scenes/../privacy/privacy-policy.html", page},
        {"http://timberpaw.example/privacy", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"scenes/main_menu.json", std::nullopt},
        {"privacy/../../content/privacy/other.html", std::nullopt},
        {"privacy", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto link = privacyPageLink(c.setting, folder.content);
        ASSERT_EQ(static_cast<bool>(link), c.link.has_value()) << c.setting;
        if (link) {
            EXPECT_EQ(link.value(), *c.link) << c.setting;
        }
    }
}

TEST(PrivacyPage, TheShippedPageLinkIsOneTheDesktopAccepts) {
    ContentFolder folder;
    UrlPolicy policy({folder.content});
    auto link = privacyPageLink(kShippedPrivacyPage, folder.content);
    ASSERT_TRUE(link) << link.error().message;
    EXPECT_EQ(policy.refusal(link.value()), std::nullopt) << link.value();

    fs::remove(folder.content / "privacy" / "privacy-policy.html");
    // The same setting now fails, so the result depends on the file being there.
    EXPECT_FALSE(privacyPageLink(kShippedPrivacyPage, folder.content));
}

TEST(PrivacyPage, TheContentFolderIsTheOneOfTheRunningBuildList) {
    FrontEndRun run;
    EXPECT_EQ(fs::canonical(gameContentFolder()), fs::canonical(run.content));
}

}  // namespace
}  // namespace tp
