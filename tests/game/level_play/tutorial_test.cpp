#include <gtest/gtest.h>

#include "engine/type_builder.h"
#include "engine/ui/button.h"
#include "engine/ui/register_ui.h"
#include "engine/world.h"
#include "game/level_play/tutorial.h"
#include "game/register_game_types.h"
#include "tests/support/scene_loading.h"

namespace tp {
namespace {

// Stands in for what a taught button does besides teaching (Pause, Story): counts its presses.
class PressCounter : public Component {
  public:
    int presses = 0;
    static void describe(TypeBuilder<PressCounter>& t) { t.method("Count", &PressCounter::Count); }
    void Count() { ++presses; }
};

// Buttons B0 to B4, each reporting its press to the tutorial; B2 also does a job of its own,
// bound before the tutorial's (as the Pause button's Pause).
std::string tutorialScene() {
    std::string buttons, texts, objects;
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        buttons += std::string(i ? ", " : "") + "\"/Tut/B" + n + "\"";
        const std::string own =
            i == 2 ? R"({"object": "/Counter", "component": "PressCounter", "method": "Count"},)"
                   : "";
        objects += R"({"name": "B)" + n + R"(", "components": [{"type": "Button", "fields":
            {"onClick": [)" +
                   own +
                   R"({"object": "/Tutorial", "component": "tutorial", "method": "buttonPressed",
              "arg": )" +
                   n + "}]}}]},";
    }
    for (int i = 0; i < 5; ++i) {
        texts += std::string(i ? ", " : "") + "\"/Texts/T" + std::to_string(i) + "\"";
    }
    return R"({"objects": [{"name": "Orig"}, {"name": "Counter", "components": [
           {"type": "PressCounter"}]}, {"name": "Tut", "active": false, "children": [)" +
           objects.substr(0, objects.size() - 1) +
           R"(]}, {"name": "Texts", "children": [{"name": "T0", "active": false},
            {"name": "T1", "active": false}, {"name": "T2", "active": false},
            {"name": "T3", "active": false}, {"name": "T4", "active": false}]},
           {"name": "Tutorial", "components": [{"type": "tutorial", "fields": {"buttons": [)" +
           buttons + R"(], "texts": [)" + texts +
           R"(], "origControls": "/Orig", "tutControls": "/Tut"}}]}]})";
}

TEST(Tutorial, TeachesOneButtonAtATime) {
    registerUiTypes();
    registerGameTypes();
    types().add<PressCounter>("PressCounter");
    World w;
    ASSERT_EQ(test::loadSceneText(w, tutorialScene(), "tutorial.json"), "");
    auto active = [&](const char* p) { return w.findByPath(p)->activeInHierarchy(); };
    auto press = [&](const char* p) {
        if (auto* b = w.findByPath(p)->getComponent<Button>()) b->click();
    };
    auto run = [&](double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i)
            w.step(1.0 / 60);
    };
    run(0.1);
    EXPECT_FALSE(active("/Orig"));
    EXPECT_TRUE(active("/Tut"));
    EXPECT_TRUE(active("/Tut/B0"));
    EXPECT_FALSE(active("/Tut/B1"));
    EXPECT_TRUE(active("/Texts/T0"));

    press("/Tut/B0");
    run(1.0);
    press("/Tut/B0");  // a second press during the wait changes nothing
    run(0.4);
    EXPECT_FALSE(active("/Tut/B1"));
    w.setTimeScale(0);
    run(5);
    EXPECT_FALSE(active("/Tut/B1"));  // the wait is in scaled seconds
    w.setTimeScale(1);
    run(0.2);
    EXPECT_TRUE(active("/Tut/B1"));
    EXPECT_FALSE(active("/Texts/T0"));
    EXPECT_TRUE(active("/Texts/T1"));
    // The first button no longer reports to the tutorial, but stays as a control.
    ASSERT_NE(w.findByPath("/Tut/B0")->getComponent<Button>(), nullptr);
    EXPECT_TRUE(w.findByPath("/Tut/B0")->getComponent<Button>()->onClick().empty());
    EXPECT_TRUE(active("/Tut/B0"));
    EXPECT_EQ(tutorial::instance->waitingFor(), w.findByPath("/Tut/B1"));

    for (const char* b : {"/Tut/B1", "/Tut/B2", "/Tut/B3"}) {
        press(b);
        EXPECT_EQ(tutorial::instance->waitingFor(), nullptr);  // the 1.5 s after a press
        run(1.6);
    }
    // B2 taught once and still does its own job, on every press.
    auto* counter = w.findByPath("/Counter")->getComponent<PressCounter>();
    EXPECT_EQ(counter->presses, 1);
    press("/Tut/B2");
    press("/Tut/B2");
    EXPECT_EQ(counter->presses, 3);
    EXPECT_EQ(w.findByPath("/Tut/B2")->getComponent<Button>()->onClick().size(), 1u);
    EXPECT_EQ(tutorial::instance->waitingFor(), nullptr);  // past the four taught buttons
    EXPECT_TRUE(active("/Texts/T4"));
    EXPECT_FALSE(active("/Texts/T3"));
    EXPECT_TRUE(active("/Tut/B4"));  // the remaining buttons all at once
    run(2);
    EXPECT_EQ(tutorial::instance->count, 5);  // over: nothing more happens
    EXPECT_TRUE(active("/Texts/T4"));
}

}  // namespace
}  // namespace tp
