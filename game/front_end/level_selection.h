// The level choice shared by the level selection and the gameplay scene.
#pragma once

#include <cstddef>

class LevelSelection {
  public:
    // The chosen level, 1 to 10 (0 before any choice). Not saved.
    static int SelectedLevel;

    // SelectedLevel when it indexes a list of levelCount per-level entries; otherwise logs
    // one line, falls back to level 1 and returns 1.
    static int checkedLevel(std::size_t levelCount);
};
