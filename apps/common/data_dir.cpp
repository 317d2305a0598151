#include "apps/common/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tp {

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg) / "timberpaw";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        // No usable HOME: ask the password database, as a login shell would.
        if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
            home = pw->pw_dir;
    }
    if (home == nullptr || home[0] != '/') return std::filesystem::path("timberpaw-data");
    return std::filesystem::path(home) / ".local" / "share" / "timberpaw";
}

}  // namespace tp
