// UrlPolicy: decides which links the game may hand to the desktop's link handler. Only three
// kinds are opened:
//   https://host/...            any host, no user info ("user@"), non-empty host
//   market://details?id=<pkg>   pkg is dot-separated segments of letters, digits and '_', each
//                               segment starting with a letter
//   file:///path (or file:/path, file://localhost/path)
//                               only inside one of the game's own folders (the roots); the path
//                               may be percent-encoded, must not carry '?' or '#', and is
//                               resolved (symbolic links, "..") before it is compared, one whole
//                               path component at a time, so "/content-evil" is not in "/content"
// Every link must also be non-empty, at most kMaxUrlLength bytes, free of control characters,
// spaces and backslashes, and must not start with '-' (a handler could take it for an option).
// Schemes compare without regard to case.
//
// Refusal reasons are short stable words, used as the "reason" of the "url_refused" trace event:
// empty, too_long, leading_dash, control_character, space, backslash, scheme, empty_host,
// user_info, market_link, file_host, file_query, bad_escape, not_absolute, outside_game_folders.
//
// Cost: string checks only, except file links, which touch the file system to resolve the path.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tp {

inline constexpr std::size_t kMaxUrlLength = 2048;

class UrlPolicy {
  public:
    // `fileRoots` are the folders file links may point into (for example the content folder).
    // Each is resolved once here; a root that cannot be resolved is logged and left out. An empty
    // list refuses every file link.
    explicit UrlPolicy(const std::vector<std::filesystem::path>& fileRoots);

    // Why the link must not be opened, or nullopt when it may be. The reason points at a string
    // literal and stays valid forever.
    std::optional<std::string_view> refusal(std::string_view url) const;

    // The resolved roots, in the order given.
    const std::vector<std::filesystem::path>& fileRoots() const { return roots_; }

  private:
    std::optional<std::string_view> fileRefusal(std::string_view afterScheme) const;
    bool insideRoots(const std::filesystem::path& resolved) const;

    std::vector<std::filesystem::path> roots_;
};

}  // namespace tp
