// The privacy-policy page the main menu's link opens. The address is a setting of the menu and
// may be only one of two kinds:
//   "https://..."                   a web page, handed to the device as it is
//   "privacy/privacy-policy.html"   the page shipped with the game, given relative to the content
//                                   folder and opened as a file:// link to its absolute path
// Every other setting (another scheme, another file, a path leaving the content folder) is
// refused, so the menu can never be made to open an arbitrary file or program.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/result.h"

// The shipped page, relative to the content folder.
inline constexpr std::string_view kShippedPrivacyPage = "privacy/privacy-policy.html";

// The link to open for `setting`, or an Error naming why the setting is refused. `contentFolder`
// is where the shipped page lives. The file link is percent-encoded (only letters, digits and
// "-._~/" stay as they are), so a folder with spaces still makes one well-formed link. Cost: a
// few file-system look-ups for a local page.
tp::Result<std::string> privacyPageLink(std::string_view setting,
                                        const std::filesystem::path& contentFolder);

// The content folder of the running game: the nearest folder holding "build_list.json" above
// the scenes of the current scene manager; the source tree's content folder when there is no
// scene manager or nothing is found.
std::filesystem::path gameContentFolder();
