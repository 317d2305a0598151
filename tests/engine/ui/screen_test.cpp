/*
 * Checks the size Screen reports without a platform, with one installed and with one that has no
 * drawable area. The platform is shared by the whole process, so the tests install it through a
 * ScreenScope, which takes it away again at the end of its block.
 */
#include "engine/ui/screen.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "tests/support/log_capture.h"

namespace tp {
namespace {

// A window while it is minimised: it reports no drawable area at all.
class MinimisedWindow : public UiPlatform {
  public:
    int screenWidth() const override { return 0; }
    int screenHeight() const override { return -1; }
};

TEST(Screen, HeadlessDefaultUntilAPlatformIsSetAndAfterItGoes) {
    // A platform left installed by an earlier test would make the default sizes below meaningless.
    ASSERT_EQ(Screen::platform(), nullptr);
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    {
        FixedScreen phone(2400, 1080);
        ScreenScope scope(phone);
        EXPECT_EQ(Screen::size(), (Vec2{2400, 1080}));
        phone.resize(1080, 2400);
        EXPECT_EQ(Screen::size(), (Vec2{1080, 2400}));
    }
    EXPECT_EQ(Screen::platform(), nullptr);
    EXPECT_EQ(Screen::size(), (Vec2{1280, 720}));
}

TEST(Screen, NoDrawableAreaReadsAsOnePixelWithOneWarning) {
    auto warnings = test::LogCapture::only(LogLevel::Warning);
    MinimisedWindow window;
    ScreenScope scope(window);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Screen::size(), (Vec2{1, 1}));
    EXPECT_EQ(warnings.lines().size(), 1u);
}

}  // namespace
}  // namespace tp
