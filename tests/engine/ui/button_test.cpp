/*
 * Clicks a Button under different conditions and checks what click() returns, which callbacks ran
 * and whether the click was traced. Each case loads the same scene into a new world, adds a
 * listener from code, lets an optional step change the button or the world, and then clicks once.
 * Bindings from the scene write into the target component's list and the listener into a local
 * one, and the two are joined for a single comparison. The target's type has to be registered
 * before the load, because the scene refers to it by name.
 */
#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/trace.h"
#include "engine/type_builder.h"
#include "tests/engine/ui/ui_scene.h"

namespace tp {
namespace {

using Calls = std::vector<std::string>;

// What the buttons are bound to in the scene: one method without an argument, one with.
class ClickTarget : public Component {
  public:
    // The scene's onClick entries look the methods up by these strings, so a change here needs the
    // same change in kScene.
    static void describe(TypeBuilder<ClickTarget>& t) {
        t.method("Ping", &ClickTarget::ping).method("Add", &ClickTarget::add);
    }
    void ping() { calls.push_back("Ping"); }
    // The argument goes into the entry, so comparing the list checks the method, the order and the
    // number passed at once: "arg": 5 becomes "Add 5".
    void add(int n) { calls.push_back("Add " + std::to_string(n)); }
    Calls calls;
};

// Play calls Add twice with different arguments so that a swapped or merged binding shows up.
// Locked has a binding too; without one, an empty call list would prove nothing about it being
// blocked.
constexpr const char* kScene = R"({"objects": [
  {"name": "Target", "components": [{"type": "ClickTarget"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "Play", "components": [{"type": "RectTransform"}, {"type": "Button", "fields": {
      "onClick": [
        {"object": "/Target", "component": "ClickTarget", "method": "Ping"},
        {"object": "/Target", "component": "ClickTarget", "method": "Add", "arg": 5},
        {"object": "/Target", "component": "ClickTarget", "method": "Add", "arg": 2}]}}]},
    {"name": "Locked", "components": [{"type": "Button", "fields": {
      "interactable": false,
      "onClick": [{"object": "/Target", "component": "ClickTarget", "method": "Ping"}]}}]}]}]})";

// The prepare step is a plain function pointer, so its lambdas can't capture anything and get all
// they need as arguments; nullptr means the button is clicked as loaded.
struct ClickCase {
    const char* what;
    // Scene path of the button to click, also expected as the "path" of the traced event.
    const char* button;
    // Runs before the click; gets the button and its code-side listener's id.
    void (*prepare)(World&, Button&, int listenerId);
    // Expected result of click(), which also decides whether one event or none must be traced.
    bool clicked;
    Calls expected;  // the target's calls, then "listener"
};

class ButtonClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ButtonClick, InvokesBindingsOnlyWhenItCan) {
    const ClickCase& c = GetParam();
    types().add<ClickTarget>("ClickTarget");
    World world;
    ASSERT_EQ(ui_test::loadScene(world, kScene), "");
    auto* button = world.findByPath(c.button)->getComponent<Button>();
    ASSERT_NE(button, nullptr);
    Calls listened;
    const int id = button->addListener([&listened] { listened.push_back("listener"); });
    if (c.prepare != nullptr) c.prepare(world, *button, id);

    // Created after the prepare step, just before the click, so that the events looked at are
    // those of the click.
    TraceRecorder recorder;
    EXPECT_EQ(button->click(), c.clicked) << c.what;

    // Looked up after the click because one case destroys the target; its calls then count as an
    // empty list.
    SceneObject* target = world.findByPath("/Target");
    Calls calls = target != nullptr ? target->getComponent<ClickTarget>()->calls : Calls{};
    calls.insert(calls.end(), listened.begin(), listened.end());
    EXPECT_EQ(calls, c.expected) << c.what;
    const auto events = recorder.named("button_clicked");
    // Asserted, not just expected, because events[0] is read below and must exist.
    ASSERT_EQ(events.size(), c.clicked ? 1u : 0u) << c.what;
    if (c.clicked) {
        EXPECT_EQ(events[0].text("path"), c.button);
    }
}

// A button that can't be clicked returns false and runs nothing, its listener included. Having
// nothing left to call is different: with its bindings removed or their target destroyed, the
// button still clicks, returns true and is traced. The case that removes nothing passes the button
// itself as the component, which no binding calls.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonClick,
    ::testing::Values(
        ClickCase{"bindings in list order, then the listener",
                  "/Canvas/Play",
                  nullptr,
                  true,
                  {"Ping", "Add 5", "Add 2", "listener"}},
        ClickCase{"a removed listener is not called",
                  "/Canvas/Play",
                  [](World&, Button& b, int id) { b.removeListener(id); },
                  true,
                  {"Ping", "Add 5", "Add 2"}},
        ClickCase{"bindings to its target removed: only the listener runs",
                  "/Canvas/Play",
                  [](World& w, Button& b, int) {
                      // Play has three bindings to this component, one to Ping and two to Add, and
                      // one call removes them all.
                      EXPECT_EQ(
                          b.removeBindingsTo(*w.findByPath("/Target")->getComponent<ClickTarget>()),
                          3u);
                  },
                  true,
                  {"listener"}},
        ClickCase{"bindings to a component it does not call removed: nothing changes",
                  "/Canvas/Play",
                  [](World&, Button& b, int) { EXPECT_EQ(b.removeBindingsTo(b), 0u); },
                  true,
                  {"Ping", "Add 5", "Add 2", "listener"}},
        ClickCase{"not interactable in scene data", "/Canvas/Locked", nullptr, false, {}},
        ClickCase{"made not interactable in code",
                  "/Canvas/Play",
                  [](World&, Button& b, int) { b.setInteractable(false); },
                  false,
                  {}},
        ClickCase{"its object inactive",
                  "/Canvas/Play",
                  [](World&, Button& b, int) { b.object().setActive(false); },
                  false,
                  {}},
        ClickCase{"its canvas object inactive",
                  "/Canvas/Play",
                  [](World& w, Button&, int) { w.findByPath("/Canvas")->setActive(false); },
                  false,
                  {}},
        ClickCase{"the component disabled",
                  "/Canvas/Play",
                  [](World&, Button& b, int) { b.setEnabled(false); },
                  false,
                  {}},
        ClickCase{"bound target destroyed: only the listener runs",
                  "/Canvas/Play",
                  [](World& w, Button&, int) {
                      w.destroy(w.findByPath("/Target"));
                      // Steps the world once between the destruction and the click, so the click
                      // comes after a full update without the target.
                      w.step(1.0 / 60);
                  },
                  true,
                  {"listener"}}));

}  // namespace
}  // namespace tp
