// Where saves live: $XDG_DATA_HOME/timberpaw when that variable holds an absolute path, else
// ~/.local/share/timberpaw (an empty or relative value counts as unset, as the XDG base
// directory rules say). --data-dir overrides both.
#pragma once

#include <filesystem>

namespace tp {

std::filesystem::path defaultDataDir();

}  // namespace tp
