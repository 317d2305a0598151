// WorldBar over a tiny scene: a slider on the bar's object and a fill box below it.
#include "engine/render/world_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/mesh_renderer.h"
#include "engine/scene_object.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/slider.h"
#include "engine/world.h"
#include "tests/support/scene_loading.h"

namespace tp {
namespace {

std::string barScene(const std::string& barComponents) {
    return R"({"objects": [{"name": "Bar", "components": [)" + barComponents + R"(,
        {"type": "WorldBar", "fields": {"fill": "Fill", "width": 2}}],
      "children": [{"name": "Fill", "components": [{"type": "MeshRenderer",
        "fields": {"shape": "box", "size": [2, 0.1, 0.02], "offset": [0, 0, -0.02]}}]}]}]})";
}

TEST(WorldBar, TheFillIsTheSlidersShareOfTheWidthFromTheLeftEnd) {
    registerUiTypes();
    MeshRenderer::registerType();
    WorldBar::registerType();
    struct Case {
        float value, maxValue, size, offset;
    };
    // A bar whose range is 0..0.5 (a hare of 50 hit points) is full at 0.5.
    for (Case c : {Case{1, 1, 2, 0}, Case{0.5f, 1, 1, -0.5f}, Case{0, 1, 0, -1},
                   Case{0.25f, 0.5f, 1, -0.5f}}) {
        SCOPED_TRACE(c.value);
        World world;
        ASSERT_EQ(test::loadSceneText(
                      world, barScene(R"({"type": "Slider", "fields": {"value": 1}})"), "bar.json"),
                  "");
        auto* slider = world.findByPath("/Bar")->getComponent<Slider>();
        slider->setMaxValue(c.maxValue);
        slider->setValue(c.value);
        world.step(1.0 / 60.0);
        const auto* fill = world.findByPath("/Bar/Fill")->getComponent<MeshRenderer>();
        EXPECT_FLOAT_EQ(fill->size().x, c.size);
        EXPECT_FLOAT_EQ(fill->offset().x, c.offset);
        // Height, depth and the offset towards the camera are the scene's.
        EXPECT_FLOAT_EQ(fill->size().y, 0.1f);
        EXPECT_FLOAT_EQ(fill->offset().z, -0.02f);
    }
}

TEST(WorldBar, WithoutASliderTheFillStaysAsTheSceneSetIt) {
    registerUiTypes();
    MeshRenderer::registerType();
    WorldBar::registerType();
    World world;
    ASSERT_EQ(test::loadSceneText(world, barScene(R"({"type": "MeshRenderer"})"), "bar.json"), "");
    world.step(1.0 / 60.0);
    const auto* fill = world.findByPath("/Bar/Fill")->getComponent<MeshRenderer>();
    EXPECT_FLOAT_EQ(fill->size().x, 2);
    EXPECT_FLOAT_EQ(fill->offset().x, 0);
}

}  // namespace
}  // namespace tp
