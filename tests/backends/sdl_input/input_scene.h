// The input tests' world: input_scene.json loaded the way the game loads its scenes, with a
// probe that records which buttons were clicked.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "tests/engine/ui/ui_scene.h"

namespace tp::input_test {

class InputScene : public ui_test::UiSceneFileTest {
  protected:
    void SetUp() override { load(std::string(TP_TEST_FIXTURES) + "/input_scene.json"); }

    // The level in play: its on-screen controls shown over the menu.
    void showControls(bool shown) { at("/Controls").getComponent<Canvas>()->setEnabled(shown); }
    std::vector<int>& hits() { return hitsAt("/Probe"); }
};

}  // namespace tp::input_test
