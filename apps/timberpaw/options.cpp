/*
 * Turns the program's argument list into an Options value, or into the message of the first
 * problem met. parseOptions walks the list once from left to right, taking each option's value
 * from the following argument, and the number helpers check both the spelling and the range before
 * anything is stored. Rules that tie two options together are checked after the walk, because the
 * options may come in either order. A repeated option overwrites what its earlier use stored.
 */
#include "apps/timberpaw/options.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace tp {
namespace {

// Accepts text only when the whole of it is one number within min and max, both ends included. The
// option name is passed in just for the message, where the limits are cut to a few characters:
// 1e-4 prints as "0.0001".
Result<double> parseNumber(const std::string& option, const std::string& text, double min,
                           double max) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use, so "10s" parses as 10 but leaves ptr
    // short of end and is refused. Empty text fails through ec. from_chars also reads "nan", which
    // would slip past both range comparisons as they are false for it, hence isfinite.
    if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < min || value > max)
        return Error{option + " expects a number from " + std::to_string(min).substr(0, 6) +
                     " to " + std::to_string(max).substr(0, 9) + ", got \"" + text + "\""};
    return value;
}

// The whole-number counterpart of parseNumber: "3.5" stops at the point and is refused, and a
// value too big for long long comes back as an error in ec. The what text completes the message
// "expects ...".
Result<long long> parseInteger(const std::string& option, const std::string& text, long long min,
                               long long max, const char* what) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < min || value > max)
        return Error{option + " expects " + what + ", got \"" + text + "\""};
    return value;
}

// "WxH" with each side a whole number of pixels in 64..8192.
Result<std::pair<int, int>> parseSize(const std::string& text) {
    const auto x = text.find('x');
    // Built up front because both failure paths return it. It quotes the whole text, so the
    // messages of parseInteger for a single side are dropped and their what can stay empty.
    const Error bad{"--size expects WIDTHxHEIGHT in pixels, each 64 to 8192, got \"" + text + "\""};
    if (x == std::string::npos) return bad;
    auto w = parseInteger("--size", text.substr(0, x), 64, 8192, "");
    // Splitting at the first 'x' leaves any further one in the height: "1280x720x2" gives "720x2",
    // which parseInteger refuses.
    auto h = parseInteger("--size", text.substr(x + 1), 64, 8192, "");
    if (!w || !h) return bad;
    return std::pair{static_cast<int>(*w), static_cast<int>(*h)};
}

}  // namespace

// The ranges and defaults in this text are written by hand. They repeat the limits passed in
// parseOptions and the initial values in Options, so a change to one needs the same change here.
std::string usageText() {
    return "usage: timberpaw [options]\n"
           "\n"
           "  --help                 show this help and exit\n"
           "  --headless             run without a window or sound, on a fixed step\n"
           "  --data-dir DIR         keep saves and analytics in DIR\n"
           "                         (default $XDG_DATA_HOME/timberpaw or "
           "~/.local/share/timberpaw)\n"
           "  --seconds S            simulated seconds to run headless (default 10); in a\n"
           "                         window, close it after S seconds (default: play on)\n"
           "  --fixed-step S         seconds per headless frame (default 1/60)\n"
           "  --realtime             pace headless frames to the wall clock\n"
           "  --seed N               seed of the game's random numbers (default 1)\n"
           "  --scene I              build index of the first scene\n"
           "                         (default 0, or the gameplay scene with --level)\n"
           "  --level N              level to play, 1 to 10\n"
           "  --wolf W               wolf to play, 0 to 3\n"
           "  --trace                print trace events as JSON lines on stdout\n"
           "  --trace-file F         write trace events to file F\n"
           "  --input-script FILE    play timed input actions from FILE\n"
           "  --ad-fill F            share of ad requests the simulated network fills, 0 to 1\n"
           "  --ad-fail-show         loaded videos fail to show\n"
           "  --ad-close-early       the viewer closes every video before its end\n"
           "  --network none|local   force the internet reachability the game sees\n"
           "  --url-opener PROGRAM   open links with PROGRAM instead of xdg-open, also\n"
           "                         headless (where by default no link opener runs)\n"
           "  --screenshot FILE      write the frame at --at S as a PNG to FILE and exit\n"
           "  --at S                 simulated second of the screenshot (with --screenshot)\n"
           "  --size WxH             window and screenshot size in pixels (default 1280x720)\n"
           "  --autoplay [all|loop]  the bot plays: the --level level, all ten levels from the\n"
           "                         main menu, or all ten again and again; prints one line per\n"
           "                         level (exit status 1 when one is not complete)\n"
           "  --record-input FILE    write the autoplay's input to FILE as an input script\n"
           "  --realtime-limit S     end the run after S seconds of wall-clock time\n"
           "  --analytics-dump       print the stored analytics events as JSON lines and exit\n";
}

Result<Options> parseOptions(const std::vector<std::string>& args) {
    Options o;
    // Kept apart from screenshotAt, whose default 0 is also a valid --at value and so can't show
    // whether the option was given.
    bool atGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i past it, so the loop doesn't read it as
        // an option. The reference a still names the option afterwards. The value isn't inspected
        // here: "--data-dir --trace" makes "--trace" the folder. Call it once per option.
        auto value = [&]() -> Result<std::string> {
            if (i + 1 >= args.size()) return Error{a + " needs a value; see --help"};
            return args[++i];
        };
        // Parsing goes on after this, so a bad argument elsewhere on the line still returns an
        // error instead of the help flag.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--analytics-dump") {
            o.analyticsDump = true;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--ad-fail-show") {
            o.adFailShow = true;
        } else if (a == "--ad-close-early") {
            o.adCloseEarly = true;
        } else if (a == "--ad-fill") {
            auto v = value();
            if (!v) return v.error();
            auto n = parseNumber(a, *v, 0, 1);
            if (!n) return n.error();
            o.adFill = *n;
        } else if (a == "--network") {
            auto v = value();
            if (!v) return v.error();
            if (*v != "none" && *v != "local")
                return Error{"--network expects none or local, got \"" + *v + "\""};
            o.network = *v;
        } else if (a == "--autoplay") {
            // The mode word is optional, so the next argument is only peeked at and consumed when
            // it is "all" or "loop". In "--autoplay --level 3" the mode stays "one" and --level is
            // read in the next round.
            o.autoplay = "one";
            if (i + 1 < args.size() && (args[i + 1] == "all" || args[i + 1] == "loop"))
                o.autoplay = args[++i];
        } else if (a == "--realtime-limit") {
            auto v = value();
            if (!v) return v.error();
            // 0 is let through because it stands for no limit.
            auto n = parseNumber(a, *v, 0, 1e7);
            if (!n) return n.error();
            o.realtimeLimit = *n;
        } else if (a == "--size") {
            auto v = value();
            if (!v) return v.error();
            auto size = parseSize(*v);
            if (!size) return size.error();
            o.width = size->first;
            o.height = size->second;
        } else if (a == "--at") {
            auto v = value();
            if (!v) return v.error();
            auto n = parseNumber(a, *v, 0, 1e7);
            if (!n) return n.error();
            o.screenshotAt = *n;
            atGiven = true;
        } else if (a == "--data-dir" || a == "--trace-file" || a == "--input-script" ||
                   a == "--screenshot" || a == "--record-input" || a == "--url-opener") {
            auto v = value();
            if (!v) return v.error();
            // Refused before any field is set, so a path that is present in Options is never an
            // empty string.
            if (v->empty()) return Error{a + " needs a non-empty path"};
            if (a == "--data-dir") o.dataDir = *v;
            if (a == "--trace-file") o.traceFile = *v;
            if (a == "--input-script") o.inputScript = *v;
            if (a == "--screenshot") o.screenshot = *v;
            if (a == "--record-input") o.recordInput = *v;
            if (a == "--url-opener") o.urlOpener = *v;
        } else if (a == "--seconds" || a == "--fixed-step") {
            auto v = value();
            if (!v) return v.error();
            // The two options share this branch but not their range: a run of 0 seconds is
            // allowed, while a step must be at least 1e-4, since a step of zero would not advance
            // the simulated time.
            auto n = a == "--seconds" ? parseNumber(a, *v, 0, 1e7) : parseNumber(a, *v, 1e-4, 1.0);
            if (!n) return n.error();
            (a == "--seconds" ? o.seconds : o.fixedStep) = *n;
            // Lets the check after the loop tell an explicit "--seconds 10" from the default of
            // 10.
            if (a == "--seconds") o.secondsGiven = true;
        } else if (a == "--seed") {
            auto v = value();
            if (!v) return v.error();
            // The upper bound is the largest long long, the type the parser works in. Negative
            // values are refused, so the cast to unsigned keeps the number as typed.
            auto n = parseInteger(a, *v, 0, 0x7fffffffffffffffLL, "a whole number 0 or more");
            if (!n) return n.error();
            o.seed = static_cast<std::uint64_t>(*n);
        } else if (a == "--scene") {
            auto v = value();
            if (!v) return v.error();
            auto n = parseInteger(a, *v, 0, 1000, "a build index from 0");
            if (!n) return n.error();
            o.scene = static_cast<int>(*n);
        } else if (a == "--level") {
            auto v = value();
            if (!v) return v.error();
            auto n = parseInteger(a, *v, 1, 10, "a level from 1 to 10");
            if (!n) return n.error();
            o.level = static_cast<int>(*n);
        } else if (a == "--wolf") {
            auto v = value();
            if (!v) return v.error();
            auto n = parseInteger(a, *v, 0, 3, "a wolf from 0 to 3");
            if (!n) return n.error();
            o.wolf = static_cast<int>(*n);
        } else {
            // Arguments without dashes end up here too, as the program takes no positional ones.
            return Error{"unknown option \"" + a + "\"; see --help"};
        }
    }
    // An unset autoplay compares unequal to "one", so this concerns only the plain form, which
    // needs a level to play.
    if (o.autoplay == "one" && !o.level)
        return Error{"--autoplay plays the level given with --level N (or use --autoplay all)"};
    // Replaces the default of 10 seconds, which would cut the bot off early; a length the user
    // gave stands, even a shorter one.
    if (o.autoplay && !o.secondsGiven) o.seconds = 7200;
    if (o.recordInput && !o.autoplay)
        return Error{"--record-input records the autoplay's input; add --autoplay"};
    // Together with the next check this makes --screenshot and --at come as a pair, so code that
    // sees a screenshot path can rely on screenshotAt having been given.
    if (o.screenshot && !atGiven) return Error{"--screenshot needs --at S, the simulated second"};
    if (atGiven && !o.screenshot) return Error{"--at needs --screenshot FILE"};
    return o;
}

}  // namespace tp
