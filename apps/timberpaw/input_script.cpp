/*
 * Turns script text into a checked, time-sorted list of InputAction. readInputScript vets the path
 * and reads a bounded number of bytes, then hands them to parseInputScript, which splits each line
 * into words, checks them by verb and sorts the result. The first bad line fails the whole script
 * with its label and line number, so a caller never gets a partial list.
 */
#include "apps/timberpaw/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>

#include "platform/joystick.h"

namespace tp {
namespace {

// 4u << 20 is 4194304 bytes; a script of exactly that size is still accepted.
constexpr std::size_t kMaxScriptBytes = 4u << 20;
constexpr std::size_t kMaxActions = 100000;

// The views point into the caller's text, which must outlive them. Runs of spaces and tabs yield
// no empty words, so front() on a word is valid.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole word must be a number: "1.5s" fails because ptr stops before the end, and "inf" or
// "nan", which from_chars accepts, fail the isfinite test.
bool number(std::string_view text, double& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

std::string tooLarge(const std::string& label) {
    return label + ": the script is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
}

}  // namespace

const char* inputActionName(InputAction::Kind kind) {
    switch (kind) {
        case InputAction::Kind::Click:
            return "click";
        case InputAction::Kind::Back:
            return "back";
        case InputAction::Kind::Joystick:
            return "joystick";
        case InputAction::Kind::Button:
            return "button";
        case InputAction::Kind::Look:
            return "look";
        case InputAction::Kind::Zoom:
            return "zoom";
        case InputAction::Kind::Quit:
            return "quit";
    }
    return "quit";
}

Result<std::vector<InputAction>> parseInputScript(std::string_view text, const std::string& label) {
    if (text.size() > kMaxScriptBytes) return Error{tooLarge(label)};
    std::vector<InputAction> actions;
    int lineNo = 0;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // Without a final newline, nl is npos: the line above took all the rest, and the empty
        // view ends the loop.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A '#' cuts the line wherever it stands, even inside a word, so an object path containing
        // one cannot be written.
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = words(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) -> Error {
            return Error{label + ":" + std::to_string(lineNo) + ": " + why};
        };
        // Runs after the comment is cut off, so control characters inside a comment do no harm.
        // The '\r' of a CRLF ending is already gone, but one elsewhere in the line is refused.
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                return fail("control characters are not allowed");
        InputAction a;
        a.line = lineNo;
        if (!number(w[0], a.time) || a.time < 0 || a.time > 1e7)
            return fail("expected a time in seconds (0 or more) first, got \"" + std::string(w[0]) +
                        "\"");
        if (w.size() < 2) return fail("expected an action after the time");
        const std::string_view verb = w[1];
        // Counts the words after time and verb. It has to come first in each condition below,
        // because its short circuit keeps w[2] and w[3] from being read past the end.
        auto argCount = [&](std::size_t min, std::size_t max) -> bool {
            return w.size() - 2 >= min && w.size() - 2 <= max;
        };
        if (verb == "click") {
            a.kind = InputAction::Kind::Click;
            if (!argCount(1, 1) || w[2].front() != '/')
                return fail("click expects one object path such as /Canvas/Panel/Button");
            a.target = std::string(w[2]);
        } else if (verb == "back" || verb == "quit") {
            a.kind = verb == "back" ? InputAction::Kind::Back : InputAction::Kind::Quit;
            if (!argCount(0, 0)) return fail(std::string(verb) + " takes no arguments");
        } else if (verb == "joystick") {
            a.kind = InputAction::Kind::Joystick;
            // d stays -1 when no duration is given, which means hold until the next joystick
            // action. A written negative is refused, so it cannot pass for that marker. Five words
            // are time, verb, x, y and duration.
            double x = 0, y = 0, d = -1;
            if (!argCount(2, 3) || !number(w[2], x) || !number(w[3], y) ||
                (w.size() == 5 && (!number(w[4], d) || d < 0)) || std::abs(x) > 1 ||
                std::abs(y) > 1)
                return fail(
                    "joystick expects x and y from -1 to 1 and an optional duration in "
                    "seconds");
            a.x = static_cast<float>(x);
            a.y = static_cast<float>(y);
            a.duration = d;
        } else if (verb == "look") {
            a.kind = InputAction::Kind::Look;
            double x = 0, y = 0;
            if (!argCount(2, 2) || !number(w[2], x) || !number(w[3], y) || std::abs(x) > 360 ||
                std::abs(y) > 360)
                return fail("look expects degrees right and up, each from -360 to 360");
            a.x = static_cast<float>(x);
            a.y = static_cast<float>(y);
        } else if (verb == "zoom") {
            a.kind = InputAction::Kind::Zoom;
            double steps = 0;
            if (!argCount(1, 1) || !number(w[2], steps) || std::abs(steps) > 20)
                return fail("zoom expects wheel steps from -20 to 20");
            a.x = static_cast<float>(steps);
        } else if (verb == "button") {
            a.kind = InputAction::Kind::Button;
            const bool known = argCount(1, 1) && std::find(kButtonNames.begin(), kButtonNames.end(),
                                                           w[2]) != kButtonNames.end();
            if (!known) {
                std::string names;
                for (std::string_view name : kButtonNames)
                    names += (names.empty() ? "" : ", ") + std::string(name);
                return fail("button expects one button name: " + names +
                            (argCount(1, 1) ? "; got \"" + std::string(w[2]) + "\"" : ""));
            }
            a.target = std::string(w[2]);
        } else {
            return fail("unknown action \"" + std::string(verb) +
                        "\"; expected click, back, joystick, button, look, zoom or quit");
        }
        // Tested before the push, so action number 100000 is kept and the next one fails.
        if (actions.size() >= kMaxActions)
            return fail("too many actions; a script holds at most " + std::to_string(kMaxActions));
        actions.push_back(std::move(a));
    }
    // Stable, so actions with equal times keep their file order: lines at 2.0, 0.5 and 2.0 run as
    // 0.5, then the first 2.0, then the second. InputPlayer stops at the first action not yet due
    // and relies on this order.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const InputAction& l, const InputAction& r) { return l.time < r.time; });
    return actions;
}

Result<std::vector<InputAction>> readInputScript(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A missing file and a folder are told apart before ec is looked at, so each gets its own
    // message rather than the general one below.
    if (status.type() == std::filesystem::file_type::not_found)
        return Error{name + ": cannot read the input script (no such file)"};
    if (status.type() == std::filesystem::file_type::directory)
        return Error{name + ": cannot read the input script (it is a folder)"};
    if (ec || status.type() != std::filesystem::file_type::regular)
        return Error{name + ": cannot read the input script (not a regular file)"};
    // The size is known before a byte is read, so a huge file costs nothing; the read stops at
    // one byte past the limit in case the file grows meanwhile.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A size that cannot be read is no failure here, as the bounded read below still enforces the
    // limit.
    if (!ec && size > kMaxScriptBytes) return Error{tooLarge(name)};
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{name + ": cannot read the input script"};
    // The extra byte reveals an oversized file: a read that fills all 4194305 bytes makes
    // parseInputScript return the too-large error instead of parsing a truncated script.
    std::string text(kMaxScriptBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Only bad() is tested, because a file shorter than the buffer normally sets eof and fail.
    // gcount() then gives the true length, 0 for an empty file, which parses to an empty list.
    if (in.bad()) return Error{name + ": cannot read the input script"};
    text.resize(static_cast<std::size_t>(in.gcount()));
    return parseInputScript(text, name);
}

}  // namespace tp
