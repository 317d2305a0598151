/*
 * Checks how timed script lines become a list of actions ordered by time, and which exact message
 * a bad line or an unusable file gives. Both functions under test answer with either a value or an
 * error, so the tests assert which one they got before reading it. The parsing tests pass text
 * directly together with a name that only serves the messages. The file test builds its own
 * temporary folder and covers paths that are refused for what they are, not for what they contain.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "apps/timberpaw/input_script.h"

namespace tp {
namespace {

TEST(InputScript, ParsesEveryActionInTimeOrder) {
    auto s = parseInputScript(
        "# a comment\n"
        "2.0 joystick 0 1 1.5\n"
        "\n"
        "0.5 click /Canvas/Panel/OK   # trailing comment\r\n"
        "2.0 button Attack\n"
        "1 back\n"
        "9 quit\n"
        "8 look 90 -10\n"
        "8 zoom -2\n",
        "s.txt");
    ASSERT_TRUE(s) << s.error().message;
    // Nine input lines give seven actions: the comment line and the blank line add none.
    ASSERT_EQ(s->size(), 7u);
    const auto& a = *s;
    EXPECT_EQ(a[0].kind, InputAction::Kind::Click);
    // The target ends at the path: the spaces, the trailing comment and the carriage return are
    // all dropped.
    EXPECT_EQ(a[0].target, "/Canvas/Panel/OK");
    EXPECT_EQ(a[1].kind, InputAction::Kind::Back);
    EXPECT_EQ(a[2].kind, InputAction::Kind::Joystick);  // ties keep file order
    EXPECT_FLOAT_EQ(a[2].y, 1);
    EXPECT_DOUBLE_EQ(a[2].duration, 1.5);
    EXPECT_EQ(a[3].kind, InputAction::Kind::Button);
    EXPECT_EQ(a[3].target, "Attack");
    EXPECT_EQ(a[4].kind, InputAction::Kind::Look);
    EXPECT_FLOAT_EQ(a[4].x, 90);
    EXPECT_FLOAT_EQ(a[4].y, -10);
    EXPECT_EQ(a[5].kind, InputAction::Kind::Zoom);
    EXPECT_FLOAT_EQ(a[5].x, -2);
    EXPECT_EQ(a[6].kind, InputAction::Kind::Quit);
    EXPECT_EQ(a[6].line, 7);
}

TEST(InputScript, BadLinesNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"jump", "s.txt:1: expected a time in seconds (0 or more) first, got \"jump\""},
        {"-1 quit", "s.txt:1: expected a time in seconds (0 or more) first, got \"-1\""},
        {"\n1.0", "s.txt:2: expected an action after the time"},
        {"1 fly",
         "s.txt:1: unknown action \"fly\"; expected click, back, joystick, button, look, zoom or "
         "quit"},
        {"1 look 90", "s.txt:1: look expects degrees right and up, each from -360 to 360"},
        {"1 look 400 0", "s.txt:1: look expects degrees right and up, each from -360 to 360"},
        {"1 zoom far", "s.txt:1: zoom expects wheel steps from -20 to 20"},
        {"1 click Canvas", "s.txt:1: click expects one object path such as /Canvas/Panel/Button"},
        {"1 click", "s.txt:1: click expects one object path such as /Canvas/Panel/Button"},
        {"1 back now", "s.txt:1: back takes no arguments"},
        {"1 joystick 2 0",
         "s.txt:1: joystick expects x and y from -1 to 1 and an optional duration in seconds"},
        {"1 joystick 0 1 -2",
         "s.txt:1: joystick expects x and y from -1 to 1 and an optional duration in seconds"},
        {"1 button", "s.txt:1: button expects one button name: Attack, Sprint, Super1, Super2"},
        {"1 button Atack",
         "s.txt:1: button expects one button name: Attack, Sprint, Super1, Super2; got "
         "\"Atack\""},
        {"1 button attack",
         "s.txt:1: button expects one button name: Attack, Sprint, Super1, Super2; got "
         "\"attack\""},
        {"1 button A\x01", "s.txt:1: control characters are not allowed"},
    };
    for (const Case& c : cases) {
        auto s = parseInputScript(c.text, "s.txt");
        ASSERT_FALSE(s) << c.text;
        EXPECT_EQ(s.error().message, c.message);
    }
}

TEST(InputScript, FilesThatAreNoScriptAreRefusedBeforeBeingRead) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tp-script-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "folder");
    // A sparse file far past the limit: refused by its size, so nothing is read or allocated.
    const std::filesystem::path huge = dir / "huge.txt";
    // The unnamed stream closes at the end of this statement, so the text is on file before the
    // resize. The content is a valid script, which leaves the size as the only reason to refuse
    // it.
    std::ofstream(huge) << "0 quit\n";
    // 8 << 30 is 8 GiB, far above the 4194304 byte limit; the wide type is needed because the
    // value does not fit in 32 bits.
    std::filesystem::resize_file(huge, std::uintmax_t{8} << 30);
    const struct {
        std::filesystem::path path;
        std::string message;
    } cases[] = {
        {"/nonexistent/script.txt",
         "/nonexistent/script.txt: cannot read the input script (no such file)"},
        {dir / "folder",
         (dir / "folder").string() + ": cannot read the input script (it is a folder)"},
        {huge, huge.string() + ": the script is larger than 4194304 bytes"},
        {"/dev/null", "/dev/null: cannot read the input script (not a regular file)"},
    };
    for (const auto& c : cases) {
        auto s = readInputScript(c.path);
        ASSERT_FALSE(s) << c.path;
        EXPECT_EQ(s.error().message, c.message);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tp
