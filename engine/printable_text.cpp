/*
 * Copies text to the output while escaping what a terminal might act on. ASCII bytes are settled
 * one at a time in printable(); from 0x80 upwards utf8Sequence() decides whether a whole character
 * can be kept or its bytes are escaped.
 */
#include "engine/printable_text.h"

#include <cstdint>

namespace tp {

namespace {

void escapeByte(std::string& out, unsigned char byte) {
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    // High digit first, so byte 0x1b becomes \x1b.
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
}

// Length of the well-formed UTF-8 sequence at text[i] (2 to 4) and its code point, or 0.
std::size_t utf8Sequence(std::string_view text, std::size_t i, std::uint32_t& code) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t min = 0;
    // Leads 0xc0 and 0xc1 could only begin overlong forms, and those above 0xf4 would pass the
    // last code point, so they count as malformed.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, code = lead & 0x1f, min = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, code = lead & 0x0f, min = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, code = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xc0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3f);
    }
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    // min catches overlong forms: e0 80 80 decodes to 0, below the 0x800 that three bytes must
    // reach.
    if (code < min || code > 0x10ffff || surrogate) return 0;
    return length;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte == '\\') {
                out += "\\\\";
            } else if (byte == '\t') {
                out += "\\t";
            } else if (byte < 0x20 || byte == 0x7f) {
                escapeByte(out, byte);
            } else {
                out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t length = utf8Sequence(text, i, code);
        if (length == 0 || (code >= 0x80 && code <= 0x9f)) {
            // Not UTF-8, or a C1 control: every byte of it escaped.
            const std::size_t end = length == 0 ? i + 1 : i + length;
            for (; i < end; ++i)
                escapeByte(out, static_cast<unsigned char>(text[i]));
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace tp
