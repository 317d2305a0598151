// Outside text printed on a terminal: control bytes and broken UTF-8 escaped, the rest kept.
#include "engine/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintableText, EscapesWhatATerminalWouldActOnAndKeepsTheRest) {
    using namespace std::string_literals;
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain level name", "plain level name"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"a\nb\rc\td", "a\\x0ab\\x0dc\\td"},
        {"nul\0byte"s, "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"Wölfin 🐺", "Wölfin 🐺"},  // letters and symbols beyond ASCII stay
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},  // C1 control (CSI) in UTF-8
        {"\x9b"
         "2J",
         "\\x9b2J"},                          // a raw 8-bit CSI: not UTF-8
        {"cut \xe2\x82", "cut \\xe2\\x82"},   // a sequence cut short
        {"\xc0\xaf", "\\xc0\\xaf"},           // an overlong encoding
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(tp::printable(c.in), c.out) << c.in;
}

}  // namespace
