/*
 * Prepares text for drawing: UTF-8 bytes become code points, and code points are split into lines
 * that fit a width. Broken bytes turn into U+FFFD instead of stopping the decoding. Wrapping
 * measures through the caller's advance function and returns index ranges into the text with their
 * widths, so it copies no characters and knows nothing of fonts.
 */
#include "backends/gl_render/text_layout.h"

namespace tp {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// The lead byte gives the length and the top bits, and each following byte adds six more. C3 A9
// gives 3, then (3 << 6) | 0x29 = 0xE9.
std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
        }
        // A length of 0 means the byte cannot start a sequence. The bounds check comes before the
        // loop reads any following byte.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if (!isContinuation(byte)) valid = false;
            cp = (cp << 6) | (byte & 0x3F);
        }
        // The shortest form only, and nothing UTF-16 could not carry: anything else is a
        // broken or hostile sequence.
        static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        if (valid) {
            out.push_back(cp);
            i += static_cast<std::size_t>(length);
        } else {
            out.push_back(kReplacement);
            // Skips only one byte, so good text after a broken sequence survives: E2 41 gives
            // U+FFFD and then 'A'.
            ++i;
        }
    }
    return out;
}

// Greedy: each line takes as much as fits, then breaks at its last run of spaces. With a width of
// 40 and 10 per character, "ab cd" overflows at 'd' and gives (0, 2, 20) and (3, 5, 20). Empty
// text gives no lines.
std::vector<TextLine> wrapText(const std::u32string& text, float maxWidth,
                               const AdvanceFn& advance) {
    std::vector<TextLine> lines;
    if (text.empty()) return lines;
    const std::size_t n = text.size();
    std::size_t lineStart = 0;
    for (;;) {
        float width = 0;
        char32_t previous = 0;
        // The last run of spaces on this line: where it starts, the width before it, and where
        // the word after it starts. A run at the very start of the line is indentation, not a
        // place to break.
        bool inSpaces = false;
        std::size_t spacesStart = 0;
        float widthBeforeSpaces = 0;
        std::size_t breakAt = 0;
        float breakWidth = 0;
        std::size_t resumeAt = 0;
        bool canBreak = false;

        std::size_t j = lineStart;
        bool newline = false;
        bool wrapped = false;
        for (; j < n; ++j) {
            const char32_t c = text[j];
            if (c == U'\n') {
                newline = true;
                break;
            }
            const float step = advance(previous, c);
            if (c == U' ') {
                if (!inSpaces) {
                    inSpaces = true;
                    spacesStart = j;
                    widthBeforeSpaces = width;
                }
            } else {
                // A break point is recorded only once a word follows the spaces, as the next line
                // starts at that word.
                if (inSpaces && spacesStart > lineStart) {
                    canBreak = true;
                    breakAt = spacesStart;
                    breakWidth = widthBeforeSpaces;
                    resumeAt = j;
                }
                inSpaces = false;
                // Spaces never cause a wrap. Requiring j > lineStart puts at least one character
                // on each wrapped line, so the loop advances even when one is wider than maxWidth.
                // A maxWidth of 0 or less turns wrapping off.
                if (maxWidth > 0 && width + step > maxWidth && j > lineStart) {
                    wrapped = true;
                    break;
                }
            }
            width += step;
            previous = c;
        }

        if (wrapped) {
            if (canBreak) {
                lines.push_back({lineStart, breakAt, breakWidth});
                // The word is measured again from here, with no previous character.
                lineStart = resumeAt;
            } else {
                // No space to break at, so the word itself is cut before the character that did
                // not fit.
                lines.push_back({lineStart, j, width});
                lineStart = j;
            }
            continue;
        }
        // The line ends at a '\n' or the end of the text; trailing spaces take no room.
        const std::size_t end = inSpaces ? spacesStart : j;
        lines.push_back({lineStart, end, inSpaces ? widthBeforeSpaces : width});
        if (!newline) break;
        lineStart = j + 1;
        // A final '\n' opens one more, empty line: "a\n" gives two lines.
        if (lineStart == n) {
            lines.push_back({n, n, 0});
            break;
        }
    }
    return lines;
}

}  // namespace tp
