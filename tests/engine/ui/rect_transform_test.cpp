/*
 * Checks the screen rectangle that a RectTransform derives from its anchors, pivot, position and
 * size. Every test installs a FixedScreen, loads a canvas scene from JSON and compares rect() with
 * whole pixel numbers. A table goes through the anchor layouts, both directly on the canvas and
 * inside a parent element. Two more tests keep hold of loaded elements while the screen is resized
 * or an element is placed by screen position.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/ui/screen.h"
#include "tests/engine/ui/ui_scene.h"

namespace tp {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Rect;
// inside the unnamed namespace it would not be found and failures would print raw bytes.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

using ui_test::loadScene;

// An element under a root canvas, optionally inside a parent element. The canvas's own
// RectTransform keeps its 100 x 100 default to show that a root canvas covers the screen anyway.
std::string layoutScene(const char* parentFields, const char* elementFields) {
    const std::string element = std::string(R"({"name": "Element", "components": [)") +
                                R"({"type": "RectTransform", "fields": )" + elementFields + "}]}";
    std::string child = element;
    // The parent wraps the element and so adds a level to its path. The test picks the path by the
    // same nullptr check, and the two must agree.
    if (parentFields != nullptr) {
        child = std::string(R"({"name": "Parent", "components": [)") +
                R"({"type": "RectTransform", "fields": )" + parentFields + "}], " +
                R"("children": [)" + element + "]}";
    }
    return std::string(R"({"objects": [{"name": "Canvas", "components": [)") +
           R"({"type": "Canvas"}, {"type": "RectTransform"}], "children": [)" + child + "]}]}";
}

struct RectCase {
    const char* what;
    const char* parentFields;  // nullptr: the element sits directly on the canvas
    const char* elementFields;
    Rect expected;  // on a 1280 x 720 screen, y up from the bottom-left
};

class RectLayout : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectLayout, ComputesTheScreenRectangle) {
    const RectCase& c = GetParam();
    FixedScreen screen(1280, 720);
    ScreenScope scope(screen);
    World world;
    ASSERT_EQ(loadScene(world, layoutScene(c.parentFields, c.elementFields)), "");
    SceneObject* element =
        world.findByPath(c.parentFields ? "/Canvas/Parent/Element" : "/Canvas/Element");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getComponent<RectTransform>()->rect(), c.expected) << c.what;
    EXPECT_EQ(world.findByPath("/Canvas")->getComponent<RectTransform>()->rect(),
              (Rect{0, 0, 1280, 720}));
}

// Anchor and pivot are both the top-left corner: the left side is at 20, the top at 720 - 20 = 700
// and the bottom at 700 - 300 = 400.
constexpr const char* kTopLeftPanel =
    R"({"anchorMin": [0, 1, 0], "anchorMax": [0, 1, 0], "pivot": [0, 1, 0],
        "anchoredPosition": [20, -20, 0], "sizeDelta": [400, 300, 0]})";  // {20, 400, 400, 300}

// The size is the span between the anchors plus sizeDelta, and the pivot sits at the anchor plus
// anchoredPosition. By default the pivot is the centre, 640, 360, and half of 100 back from it
// gives 590, 310. With stretched anchors sizeDelta is a difference: 1280 - 20 = 1260 leaves 10 on
// each side. A nested element measures from its parent: the panel's centre is 20 + 200 = 220, 400
// + 150 = 550, and half of 50 back from it gives 195, 525.
INSTANTIATE_TEST_SUITE_P(
    Table, RectLayout,
    ::testing::Values(
        RectCase{"defaults: 100 x 100 in the centre", nullptr, "{}", {590, 310, 100, 100}},
        RectCase{"centre, moved right and down",
                 nullptr,
                 R"({"anchoredPosition": [40, -20, 0]})",
                 {630, 290, 100, 100}},
        RectCase{"stretched over the whole screen",
                 nullptr,
                 R"({"anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0], "sizeDelta": [0, 0, 0]})",
                 {0, 0, 1280, 720}},
        RectCase{"stretched with a 10 and 20 pixel margin",
                 nullptr,
                 R"({"anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0], "sizeDelta": [-20, -40, 0]})",
                 {10, 20, 1260, 680}},
        RectCase{"bottom-left corner",
                 nullptr,
                 R"({"anchorMin": [0, 0, 0], "anchorMax": [0, 0, 0], "pivot": [0, 0, 0],
                     "anchoredPosition": [16, 16, 0], "sizeDelta": [200, 100, 0]})",
                 {16, 16, 200, 100}},
        RectCase{"top-right corner",
                 nullptr,
                 R"({"anchorMin": [1, 1, 0], "anchorMax": [1, 1, 0], "pivot": [1, 1, 0],
                     "anchoredPosition": [-10, -10, 0], "sizeDelta": [100, 50, 0]})",
                 {1170, 660, 100, 50}},
        RectCase{"bar stretched along the top edge",
                 nullptr,
                 R"({"anchorMin": [0, 1, 0], "anchorMax": [1, 1, 0], "pivot": [0.5, 1, 0],
                     "sizeDelta": [0, 80, 0]})",
                 {0, 640, 1280, 80}},
        RectCase{"nested: centred in a top-left panel",
                 kTopLeftPanel,
                 R"({"sizeDelta": [50, 50, 0]})",
                 {195, 525, 50, 50}},
        RectCase{"nested: bar along the panel's bottom edge",
                 kTopLeftPanel,
                 R"({"anchorMin": [0, 0, 0], "anchorMax": [1, 0, 0], "pivot": [0.5, 0, 0],
                     "sizeDelta": [0, 40, 0]})",
                 {20, 400, 400, 40}}));

// One element for each way of following the screen: Pause keeps its distance to the top-right
// corner, Fade stretches with the whole area, and Marker counts from the bottom-left corner with
// its pivot left at the default centre.
constexpr const char* kHud = R"({"objects": [{"name": "Canvas",
  "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
  "children": [
    {"name": "Pause", "components": [{"type": "RectTransform", "fields": {
      "anchorMin": [1, 1, 0], "anchorMax": [1, 1, 0], "pivot": [1, 1, 0],
      "anchoredPosition": [-10, -10, 0], "sizeDelta": [100, 50, 0]}}]},
    {"name": "Fade", "components": [{"type": "RectTransform", "fields": {
      "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0], "sizeDelta": [0, 0, 0]}}]},
    {"name": "Marker", "components": [{"type": "RectTransform", "fields": {
      "anchorMin": [0, 0, 0], "anchorMax": [0, 0, 0], "sizeDelta": [20, 20, 0]}}]}]}]})";

TEST(RectTransform, ResizingTheScreenMovesAnchoredElements) {
    FixedScreen screen(1280, 720);
    ScreenScope scope(screen);
    World world;
    ASSERT_EQ(loadScene(world, kHud), "");
    auto* pause = world.findByPath("/Canvas/Pause")->getComponent<RectTransform>();
    auto* fade = world.findByPath("/Canvas/Fade")->getComponent<RectTransform>();
    EXPECT_EQ(pause->rect(), (Rect{1170, 660, 100, 50}));

    screen.resize(1920, 1080);
    // The offset from the corner and the size stay fixed while the corner moves: 1920 - 10 - 100 =
    // 1810 and 1080 - 10 - 50 = 1020. No layout call comes between the resize and this line, so
    // rect() has to reflect the new size by itself.
    EXPECT_EQ(pause->rect(), (Rect{1810, 1020, 100, 50}));
    EXPECT_EQ(fade->rect(), (Rect{0, 0, 1920, 1080}));
}

TEST(RectTransform, ScreenPositionPlacesThePivotOnAPoint) {
    FixedScreen screen(1280, 720);
    ScreenScope scope(screen);
    World world;
    ASSERT_EQ(loadScene(world, kHud), "");
    auto* marker = world.findByPath("/Canvas/Marker")->getComponent<RectTransform>();

    marker->setScreenPosition({300, 200});
    EXPECT_EQ(marker->screenPosition(), (Vec2{300, 200}));
    // The pivot is the centre of a 20 x 20 element, so the rectangle starts 10 before the point on
    // both axes.
    EXPECT_EQ(marker->rect(), (Rect{290, 190, 20, 20}));
    // Placing by screen position rewrites anchoredPosition, which equals the screen point only
    // because the anchors are at 0, 0. With Pause's anchors the same point would be 300 - 1280 =
    // -980, 200 - 720 = -520.
    EXPECT_EQ(marker->anchoredPosition(), (Vec2{300, 200}));  // anchored at the bottom-left
    // This is the top-left corner, x = 290 and y = 190 + 20 = 210, so both of those borders count
    // as inside.
    EXPECT_TRUE(marker->contains({290, 210}));                // on the edge
    // The right border is at 290 + 20 = 310.
    EXPECT_FALSE(marker->contains({311, 200}));
}

}  // namespace
}  // namespace tp
