// Text layout without a font: UTF-8 decoding and breaking text into lines that fit a width,
// given how far each character moves the pen. The renderer measures with the glyph atlas.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

// The code points of UTF-8 text. A byte sequence that is not valid UTF-8 (a stray continuation
// byte, a truncated or overlong sequence, a surrogate) reads as U+FFFD, one per bad byte, so
// bad text still shows where it went wrong.
std::u32string decodeUtf8(std::string_view text);

// One line of laid-out text: the code points [begin, end) of the text and their width in
// pixels. Spaces at a break are left out of both lines.
struct TextLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    float width = 0;
};

// How far a character moves the pen in pixels, given the character before it on the line
// (0 at the start of a line) for kerning.
using AdvanceFn = std::function<float(char32_t previous, char32_t current)>;

// Breaks text into lines at '\n' and, where a line would be wider than maxWidth, at the last
// space that fits; a word wider than maxWidth on its own is broken between characters, at least
// one character per line. maxWidth <= 0 means no width limit. Empty text gives no lines; each
// '\n' starts a new line, even an empty one. Cost: linear in the text.
std::vector<TextLine> wrapText(const std::u32string& text, float maxWidth,
                               const AdvanceFn& advance);

}  // namespace tp
