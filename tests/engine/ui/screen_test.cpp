#include "engine/ui/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"

namespace tp {
namespace {

// A window while it is minimised: it reports no drawable area at all.
class MinimisedWindow : public UiPlatform {
  public:
    int screenWidth() const override { return 0; }
    int screenHeight() const override { return -1; }
};

TEST(Screen, HeadlessDefaultUntilAPlatformIsSetAndAfterItGoes) {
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
    std::vector<std::string> warnings;
    const int sink = addLogSink([&warnings](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    MinimisedWindow window;
    ScreenScope scope(window);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Screen::size(), (Vec2{1, 1}));
    removeLogSink(sink);
    EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
}  // namespace tp
