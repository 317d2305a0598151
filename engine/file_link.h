// A "file://" link to a file of the game, in the one spelling every link of the game uses: the
// absolute path percent-encoded, with only letters, digits and "-._~/" left as they are, so a
// folder with spaces or other odd characters still makes one well-formed link that the
// desktop's URL policy decodes back to the same path.
#pragma once

#include <filesystem>
#include <string>

namespace tp {

// `absolutePath` should be absolute; it is encoded as given (resolve it first if it may hold
// links or "..").
std::string fileLink(const std::filesystem::path& absolutePath);

}  // namespace tp
