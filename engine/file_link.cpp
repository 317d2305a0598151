/*
 * Builds the link byte by byte, so a multi-byte character becomes several escapes.
 */
#include "engine/file_link.h"

#include <cstdio>

namespace tp {
namespace {

bool keptAsIs(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string fileLink(const std::filesystem::path& absolutePath) {
    const std::string path = absolutePath.generic_string();
    std::string link = "file://";
    link.reserve(link.size() + path.size());
    for (char c : path) {
        if (keptAsIs(c)) {
            link += c;
            continue;
        }
        // Holds '%', two hex digits and the terminator; the unsigned cast makes byte 0xC3 print as
        // %C3, not sign-extended.
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
        link += escaped;
    }
    return link;
}

}  // namespace tp
