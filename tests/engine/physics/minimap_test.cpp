// The headless minimap: which item is current, taking icons away in order, and the trace.
#include <gtest/gtest.h>

#include "engine/minimap/current_minimap.h"
#include "engine/minimap/minimap_item.h"
#include "engine/minimap/minimap_state.h"
#include "engine/trace.h"
#include "tests/engine/physics/physics_scene.h"

namespace tp {
namespace {

TEST(MinimapState, TheCurrentItemIsTheFirstActiveOneWithItsIconShown) {
    World world;
    ASSERT_EQ(physics_test::loadSceneText(world, R"({"objects": [
        {"name": "Wolf"},
        {"name": "Tasks", "children": [
          {"name": "Berries", "components": [{"type": "MinimapItem", "fields": {"icon": "berry"}}]},
          {"name": "Den", "active": false,
           "components": [{"type": "MinimapItem", "fields": {"icon": "den"}}]},
          {"name": "River", "components": [{"type": "MinimapItem", "fields": {"icon": "water"}}]},
          {"name": "Rock"}]}]})"),
              "");
    TraceRecorder recorder;
    MinimapState map;
    // Gives the current item's path, or "none" when there is no current item, so that both
    // outcomes can be compared as text.
    auto current = [&map]() -> std::string {
        MinimapItem* item = map.currentItem();
        return item != nullptr ? item->object().path() : "none";
    };
    EXPECT_EQ(current(), "/Tasks/Berries");
    EXPECT_EQ(map.currentItem()->icon(), "berry");

    // Only the item's icon is hidden. The object stays, and the search moves on to the next active
    // item with its icon shown.
    map.removeCurrentItemIcon();
    EXPECT_FALSE(world.findByPath("/Tasks/Berries")->getComponent<MinimapItem>()->iconShown());
    EXPECT_EQ(current(), "/Tasks/River");  // the den is inactive
    world.findByPath("/Tasks/Den")->setActive(true);
    // Activating the den puts it ahead of the river again: the items' own order decides, not the
    // order in which they were activated.
    EXPECT_EQ(current(), "/Tasks/Den");  // made before the river

    // Takes the den's icon and then the river's.
    map.removeCurrentItemIcon();
    map.removeCurrentItemIcon();
    EXPECT_EQ(current(), "none");
    map.removeCurrentItemIcon();  // nothing left: nothing happens

    std::vector<std::string> removed;
    for (const TraceEvent& event : recorder.named("minimap_icon_removed"))
        removed.push_back(event.text("path"));
    // Three events for four calls, in the order of removal: the call with nothing left is not
    // recorded.
    EXPECT_EQ(removed, (std::vector<std::string>{"/Tasks/Berries", "/Tasks/Den", "/Tasks/River"}));
}

TEST(MinimapState, ForgetsADestroyedTarget) {
    World world;
    SceneObject* wolf = world.createObject("Wolf");
    MinimapState map;
    map.setTarget(wolf);
    EXPECT_EQ(map.target(), wolf);
    world.destroy(wolf);
    // The destruction has gone through once this frame is over, and the map then answers null
    // instead of a stale pointer.
    world.step(1.0 / 60);
    EXPECT_EQ(map.target(), nullptr);
}

TEST(CurrentMinimap, IsTheProcessStateUnlessOneIsSet) {
    Minimap* fallback = minimap();
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(dynamic_cast<MinimapState*>(fallback), nullptr);
    MinimapState mine;
    setMinimap(&mine);
    EXPECT_EQ(minimap(), &mine);
    // Null brings back the same process-wide state as before. It has to be set before `mine` goes
    // out of scope, or the current minimap would point at a dead object.
    setMinimap(nullptr);
    EXPECT_EQ(minimap(), fallback);
}

}  // namespace
}  // namespace tp
