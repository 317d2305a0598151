/*
 * Checks the step from framebuffer pixels to UI units and the rectangles that elements get in
 * those units. One table covers the scale chosen for a window size, the next test converts
 * rectangles and points between the two spaces, and the last looks up rectangles of scene objects.
 * UI units have y up from the bottom left, framebuffer pixels y down from the top left.
 */
#include "engine/ui/layout.h"

#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/world.h"

namespace tp {
namespace {

// Framebuffer size in pixels, then the expected UI size in units and the pixels per unit.
struct ScaleCase {
    int framebufferWidth, framebufferHeight;
    int width, height;
    float pixelsPerUnit;
};

class UiScaleFor : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(UiScaleFor, KeepsTheReferenceScreenWhole) {
    const ScaleCase& c = GetParam();
    const UiScale s = uiScaleFor(c.framebufferWidth, c.framebufferHeight);
    EXPECT_EQ(s.width, c.width) << c.framebufferWidth << "x" << c.framebufferHeight;
    EXPECT_EQ(s.height, c.height) << c.framebufferWidth << "x" << c.framebufferHeight;
    EXPECT_NEAR(s.pixelsPerUnit, c.pixelsPerUnit, 1e-4f);
    EXPECT_GE(s.width, kReferenceScreenWidth);
    EXPECT_GE(s.height, kReferenceScreenHeight);
}

// The expected scale is the smaller of width / 1280 and height / 720. For 2560 x 1080 that is
// min(2, 1.5) = 1.5, and 2560 / 1.5 rounds to 1707 units. The 0 x 0 row comes out as if the window
// were one pixel each way.
INSTANTIATE_TEST_SUITE_P(Table, UiScaleFor,
                         ::testing::Values(ScaleCase{1280, 720, 1280, 720, 1},
                                           ScaleCase{1920, 1080, 1280, 720, 1.5f},
                                           ScaleCase{640, 360, 1280, 720, 0.5f},
                                           // wider: the height matches, more units across
                                           ScaleCase{2560, 1080, 1707, 720, 1.5f},
                                           // squarer: the width matches, more units down
                                           ScaleCase{1280, 1024, 1280, 1024, 1},
                                           ScaleCase{1024, 768, 1280, 960, 0.8f},
                                           // a minimised window still lays out
                                           ScaleCase{0, 0, 1280, 1280, 1.0f / 1280}));

// 1080 pixels over 720 units is 1.5 pixels per unit, so 100 x 50 units become 150 x 75 pixels,
// with the top edge at 1080 - 75 = 1005.
TEST(ScreenMapping, FlipsYAndScalesToTheFramebuffer) {
    FixedScreen screen(1280, 720);
    ScreenScope scope(screen);
    // The bottom-left 100 x 50 of the UI is the bottom-left of a 1920 x 1080 framebuffer.
    EXPECT_EQ(framebufferFromScreen({0, 0, 100, 50}, 1920, 1080),
              (PixelRect{0, 1080 - 75, 150, 75}));
    const Vec2 p = screenFromFramebuffer({960, 0}, 1920, 1080);
    EXPECT_FLOAT_EQ(p.x, 640);
    EXPECT_FLOAT_EQ(p.y, 720);
}

// The picture has no RectTransform and takes its parent's: 200 x 100 centred on the screen, so x =
// (1280 - 200) / 2 = 540 and y = (720 - 100) / 2 = 310. The loose object has no ancestor to ask
// and gets the whole screen.
TEST(ElementRect, FallsBackToTheNearestAncestorThenTheScreen) {
    FixedScreen screen(1280, 720);
    ScreenScope scope(screen);
    World world;
    SceneObject* panel = world.createObject("Panel");
    auto* rt = panel->addComponent<RectTransform>();
    rt->setSizeDelta({200, 100});
    SceneObject* bare = world.createObject("Picture", panel);
    SceneObject* loose = world.createObject("Loose");
    EXPECT_EQ(elementRect(*bare), rt->rect());
    EXPECT_EQ(elementRect(*bare), (Rect{540, 310, 200, 100}));
    EXPECT_EQ(elementRect(*loose), (Rect{0, 0, 1280, 720}));
}

}  // namespace
}  // namespace tp
