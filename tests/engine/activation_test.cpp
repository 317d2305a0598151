#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/world.h"
#include "tests/support/scene_loading.h"

namespace tp {
namespace {

// Counts frames on a routine started in start().
class Pulse : public Component {
  public:
    int beats = 0;
    static void describe(TypeBuilder<Pulse>&) {}

  protected:
    void start() override { startRoutine(beat()); }

  private:
    Routine beat() {
        while (true) {
            co_await nextFrame();
            ++beats;
        }
    }
};

// A canvas with a shown HUD (carrying a pulse on a child) and a hidden pause panel.
constexpr const char* kCanvas = R"({"objects": [
  {"name": "Canvas", "children": [
    {"name": "Hud", "panel": true, "children": [{"name": "Heart", "components": [{"type": "TestPulse"}]}]},
    {"name": "Pause", "panel": true, "active": false}
  ]}
]})";

using Events = std::vector<std::pair<std::string, std::string>>;

Events panelEvents(TraceRecorder& rec) {
    Events out;
    for (const TraceEvent& e : rec.events())
        if (e.ev == "panel_shown" || e.ev == "panel_hidden") out.emplace_back(e.ev, e.text("path"));
    rec.clear();
    return out;
}

TEST(Activation, PanelsReportEveryChangeAndDeactivationStopsRoutines) {
    types().add<Pulse>("TestPulse");
    World world;
    TraceRecorder rec;
    ASSERT_EQ(test::loadSceneText(world, kCanvas, "canvas.json"), "");
    EXPECT_EQ(panelEvents(rec), (Events{{"panel_shown", "/Canvas/Hud"}}));

    SceneObject* canvas = world.findByPath("/Canvas");
    SceneObject* pause = world.findByPath("/Canvas/Pause");
    auto* pulse = world.findByPath("/Canvas/Hud/Heart")->getComponent<Pulse>();
    world.step(1.0 / 60);
    world.step(1.0 / 60);
    EXPECT_EQ(pulse->beats, 1);
    EXPECT_EQ(world.routineCount(), 1u);

    pause->setActive(true);
    pause->setActive(true);  // no change, no event
    EXPECT_EQ(panelEvents(rec), (Events{{"panel_shown", "/Canvas/Pause"}}));

    // Deactivating an ancestor hides both panels and stops the routine two levels down.
    canvas->setActive(false);
    EXPECT_EQ(panelEvents(rec),
              (Events{{"panel_hidden", "/Canvas/Hud"}, {"panel_hidden", "/Canvas/Pause"}}));
    EXPECT_EQ(world.routineCount(), 0u);
    for (int i = 0; i < 10; ++i)
        world.step(1.0 / 60);
    EXPECT_EQ(pulse->beats, 1);

    // Reactivation shows them again; the stopped routine stays stopped (start ran already).
    canvas->setActive(true);
    EXPECT_EQ(panelEvents(rec),
              (Events{{"panel_shown", "/Canvas/Hud"}, {"panel_shown", "/Canvas/Pause"}}));
    for (int i = 0; i < 10; ++i)
        world.step(1.0 / 60);
    EXPECT_EQ(pulse->beats, 1);

    // Destroying the canvas hides what was shown.
    world.destroy(canvas);
    world.step(1.0 / 60);
    EXPECT_EQ(panelEvents(rec),
              (Events{{"panel_hidden", "/Canvas/Hud"}, {"panel_hidden", "/Canvas/Pause"}}));
}

}  // namespace
}  // namespace tp
