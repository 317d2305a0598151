#include "game/front_end/level_selection.h"

#include <string>

#include "engine/log.h"

int LevelSelection::SelectedLevel = 0;

int LevelSelection::checkedLevel(std::size_t levelCount) {
    const std::size_t limit = levelCount < 10 ? levelCount : 10;
    if (SelectedLevel >= 1 && static_cast<std::size_t>(SelectedLevel) <= limit)
        return SelectedLevel;
    tp::logWarning("Selected level " + std::to_string(SelectedLevel) + " is outside 1 to " +
                   std::to_string(limit) + "; playing level 1");
    SelectedLevel = 1;
    return 1;
}
