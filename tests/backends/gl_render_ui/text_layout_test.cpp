/*
 * Checks how UTF-8 text becomes characters and how characters are wrapped into lines. The wrapping
 * cases decode a string, wrap it with a fixed-width advance function and turn the resulting index
 * ranges back into strings to compare. A separate test records the calls made to the advance
 * function, and the decoding table covers valid and malformed bytes.
 */
#include "backends/gl_render/text_layout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace tp {
namespace {

// Every character 10 pixels wide, no kerning: widths in the cases below are easy to read.
const AdvanceFn kMonospace = [](char32_t, char32_t) { return 10.0f; };

// Lines come back as half-open ranges into chars, so the decoded text has to stay alive while they
// are read. Narrowing to char suits the ASCII used in the table.
std::vector<std::string> lineTexts(const std::string& text, float maxWidth) {
    const std::u32string chars = decodeUtf8(text);
    std::vector<std::string> out;
    for (const TextLine& line : wrapText(chars, maxWidth, kMonospace)) {
        std::string s;
        for (std::size_t i = line.begin; i < line.end; ++i)
            s.push_back(static_cast<char>(chars[i]));
        out.push_back(s);
        // The width must match the range exactly, so spaces trimmed from a line's end leave its
        // width too: "go" plus three spaces measures 20, not 50.
        EXPECT_FLOAT_EQ(line.width, 10.0f * static_cast<float>(line.end - line.begin)) << s;
    }
    return out;
}

// A maxWidth of 0 means no limit.
struct WrapCase {
    const char* what;
    std::string text;
    float maxWidth;
    std::vector<std::string> lines;
};

class Wrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, BreaksWhereExpected) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(lineTexts(c.text, c.maxWidth), c.lines) << c.what;
}

// At 10 pixels a character, "the wolf" takes 80 of 90 and "the wolf runs" would take 130, so the
// break falls after "wolf". The limit is inclusive: "abc" fills 30 exactly. A limit of 5 still
// puts one character on each line, so wrapping makes progress. Empty text gives no lines, while a
// trailing newline adds an empty one.
INSTANTIATE_TEST_SUITE_P(
    Table, Wrap,
    ::testing::Values(
        WrapCase{"fits", "Play", 100, {"Play"}},
        WrapCase{"no limit", "a long line of text", 0, {"a long line of text"}},
        WrapCase{"empty", "", 100, {}},
        WrapCase{"breaks at the last space that fits",
                 "the wolf runs far",
                 90,
                 {"the wolf", "runs far"}},
        WrapCase{"spaces at a break are dropped", "aa    bb", 30, {"aa", "bb"}},
        WrapCase{"exactly the width", "abc def", 30, {"abc", "def"}},
        WrapCase{"a long word breaks between characters", "abcdefgh", 30, {"abc", "def", "gh"}},
        WrapCase{
            "a word longer than the line after a short one", "a bcdefg", 40, {"a", "bcde", "fg"}},
        WrapCase{"newlines, an empty line and a trailing one",
                 "one\n\ntwo\n",
                 100,
                 {"one", "", "two", ""}},
        WrapCase{"trailing spaces take no room", "go   ", 100, {"go"}},
        WrapCase{"indentation stays", "  go", 100, {"  go"}},
        WrapCase{"narrower than one character", "ab", 5, {"a", "b"}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, and the names must differ
        // within the table.
        std::string name;
        for (char ch : std::string(info.param.what))
            name.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
        return name;
    });

TEST(Wrap, PassesThePreviousCharacterForKerning) {
    std::vector<std::pair<char32_t, char32_t>> seen;
    const AdvanceFn record = [&](char32_t previous, char32_t current) {
        seen.emplace_back(previous, current);
        return 10.0f;
    };
    // The first character of a line gets 0 as its predecessor, after a newline as well, so W is
    // not kerned against V. The newline itself is not measured, and each character is measured
    // once.
    wrapText(U"AV\nW", 0, record);
    const std::vector<std::pair<char32_t, char32_t>> expected{{0, U'A'}, {U'A', U'V'}, {0, U'W'}};
    EXPECT_EQ(seen, expected);
}

struct Utf8Case {
    const char* what;
    std::string bytes;
    std::u32string expected;
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, Decodes) {
    EXPECT_EQ(decodeUtf8(GetParam().bytes), GetParam().expected) << GetParam().what;
}

// Malformed input is replaced byte for byte: a three-byte sequence cut after two bytes gives two
// U+FFFD, an encoded surrogate three. Decoding then picks up again, as the z after the stray byte
// shows.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8,
    ::testing::Values(Utf8Case{"ascii", "Wolf 1", U"Wolf 1"},
                      Utf8Case{"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xBA",
                               U"\u00E9\u20AC\U0001F43A"},
                      Utf8Case{"stray continuation byte", "a\x80z", U"a\uFFFDz"},
                      Utf8Case{"truncated at the end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
                      Utf8Case{"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
                      Utf8Case{"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"beyond U+10FFFF", "\xF4\x90\x80\x80",
                               U"\uFFFD\uFFFD\uFFFD\uFFFD"}));

}  // namespace
}  // namespace tp
