#include "backends/posix_device/url_policy.h"

#include <cassert>
#include <string>
#include <system_error>

#include "engine/log.h"

namespace tp {
namespace {

namespace fs = std::filesystem;

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

// A store package name: "org.timberpaw.game". Each dot-separated segment starts with a letter
// and goes on with letters, digits or underscores; empty segments (leading, trailing or doubled
// dots) are not allowed.
bool isPackageName(std::string_view name) {
    bool segmentStart = true;
    for (char c : name) {
        if (segmentStart) {
            if (!isAsciiLetter(c)) return false;
            segmentStart = false;
        } else if (c == '.') {
            segmentStart = true;
        } else if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_') {
            return false;
        }
    }
    return !name.empty() && !segmentStart;
}

int hexValue(char c) {
    if (isAsciiDigit(c)) return c - '0';
    const char lower = lowerAscii(c);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// Undoes percent-encoding. A '%' not followed by two hex digits makes the whole path invalid
// rather than being passed on literally, so the handler and this check can never read the same
// link two different ways.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::optional<std::string_view> httpsRefusal(std::string_view afterScheme) {
    if (afterScheme.substr(0, 2) != "//") return "empty_host";
    const std::string_view rest = afterScheme.substr(2);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Anything before an '@' is user info; a link that carries it can show one host to the
    // player and open another ("https://trusted.example@elsewhere").
    if (authority.find('@') != std::string_view::npos) return "user_info";
    std::string_view host;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        host =
            close == std::string_view::npos ? std::string_view{} : authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty()) return "empty_host";
    return std::nullopt;
}

std::optional<std::string_view> marketRefusal(std::string_view afterScheme) {
    constexpr std::string_view kPrefix = "//details?id=";
    if (afterScheme.substr(0, kPrefix.size()) != kPrefix) return "market_link";
    if (!isPackageName(afterScheme.substr(kPrefix.size()))) return "market_link";
    return std::nullopt;
}

// A root without its trailing separator, so "/content/" and "/content" compare the same.
fs::path withoutTrailingSeparator(fs::path path) {
    if (!path.has_filename() && path.has_relative_path()) return path.parent_path();
    return path;
}

}  // namespace

UrlPolicy::UrlPolicy(const std::vector<fs::path>& fileRoots) {
    for (const fs::path& root : fileRoots) {
        assert(!root.empty() && "a file root must name a folder");
        std::error_code ec;
        const fs::path absolute = fs::absolute(root, ec);
        fs::path resolved = ec ? fs::path{} : fs::weakly_canonical(absolute, ec);
        if (ec) {
            logWarning("device: cannot resolve the folder " + root.string() + " for file links (" +
                       ec.message() + "); links into it will be refused");
            continue;
        }
        roots_.push_back(withoutTrailingSeparator(std::move(resolved)));
    }
}

std::optional<std::string_view> UrlPolicy::refusal(std::string_view url) const {
    if (url.empty()) return "empty";
    if (url.size() > kMaxUrlLength) return "too_long";
    if (url.front() == '-') return "leading_dash";
    for (char c : url) {
        if (isControl(c)) return "control_character";
    }
    if (url.find(' ') != std::string_view::npos) return "space";
    // Browsers read '\' as '/' in web links while other handlers do not; refusing it keeps every
    // reader of the link agreeing on where it points.
    if (url.find('\\') != std::string_view::npos) return "backslash";

    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return "scheme";
    const std::string_view scheme = url.substr(0, colon);
    const std::string_view afterScheme = url.substr(colon + 1);
    if (equalsIgnoringCase(scheme, "https")) return httpsRefusal(afterScheme);
    if (equalsIgnoringCase(scheme, "market")) return marketRefusal(afterScheme);
    if (equalsIgnoringCase(scheme, "file")) return fileRefusal(afterScheme);
    return "scheme";
}

std::optional<std::string_view> UrlPolicy::fileRefusal(std::string_view afterScheme) const {
    std::string_view encodedPath = afterScheme;
    if (encodedPath.substr(0, 2) == "//") {
        const std::string_view rest = encodedPath.substr(2);
        const std::size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost") return "file_host";
        encodedPath = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    // Handlers differ on whether "?" and "#" end a file path, so such links are not opened.
    if (encodedPath.find_first_of("?#") != std::string_view::npos) return "file_query";
    const std::optional<std::string> decoded = percentDecoded(encodedPath);
    if (!decoded) return "bad_escape";
    for (char c : *decoded) {
        if (isControl(c)) return "control_character";
    }
    if (decoded->empty() || decoded->front() != '/') return "not_absolute";

    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(fs::path(*decoded), ec);
    if (ec || !insideRoots(resolved)) return "outside_game_folders";
    return std::nullopt;
}

bool UrlPolicy::insideRoots(const fs::path& resolved) const {
    for (const fs::path& root : roots_) {
        auto rootPart = root.begin();
        auto pathPart = resolved.begin();
        while (rootPart != root.end() && pathPart != resolved.end() && *rootPart == *pathPart) {
            ++rootPart;
            ++pathPart;
        }
        if (rootPart == root.end()) return true;
    }
    return false;
}

}  // namespace tp
