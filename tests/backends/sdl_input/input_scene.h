// The input tests' world: input_scene.json (a menu) loaded the way the game loads its scenes, with
// a probe that records which buttons were clicked.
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

    // The level: input_controls.json, its on-screen controls (and their pause panel), joins
    // the world the first time; shown or hidden over the menu's buttons. A world that holds
    // them is a level from then on, also while they are hidden.
    void showControls(bool shown) {
        if (world.findByPath("/Controls") == nullptr) {
            load(std::string(TP_TEST_FIXTURES) + "/input_controls.json");
            at("/Controls/Probe").getComponent<ui_test::HitProbe>()->sink =
                at("/Probe").getComponent<ui_test::HitProbe>();
        }
        at("/Controls").getComponent<Canvas>()->setEnabled(shown);
    }
    std::vector<int>& hits() { return hitsAt("/Probe"); }
};

}  // namespace tp::input_test
