#include "engine/json_text.h"

#include <algorithm>

namespace tp {
namespace {

// Deepest nesting of arrays and objects, counted without parsing, so a hostile file cannot
// exhaust the stack of the recursive parser. Stops counting once past the limit.
int nestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

std::string lineColumn(std::string_view text, std::size_t byteOffset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < byteOffset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

Result<nlohmann::json> parseJsonText(std::string_view text, const std::string& label,
                                     const JsonTextLimits& limits) {
    if (text.size() > limits.maxBytes)
        return Error{label + ": /: file is " + std::to_string(text.size()) + " bytes; " +
                     limits.kind + " may hold at most " + std::to_string(limits.maxBytes)};
    if (nestingDepth(text, limits.maxDepth) > limits.maxDepth)
        return Error{label + ": /: nested more than " + std::to_string(limits.maxDepth) +
                     " levels deep"};
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // nlohmann's message starts with "[json.exception.parse_error.101] parse error at ...".
        if (auto colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
        return Error{label + ": " + lineColumn(text, e.byte) + ": not valid JSON (" + what + ")"};
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double ("1e400") is reported as out_of_range, without a
        // position; the message quotes the number, which is enough to find it.
        std::string what = e.what();
        if (auto bracket = what.find("] "); bracket != std::string::npos)
            what = what.substr(bracket + 2);
        return Error{label + ": not valid JSON (" + what + ")"};
    }
}

}  // namespace tp
