// The screen the UI is laid out on, as the engine sees it: the size the current UiPlatform
// reports (platform/ui.h), or the headless default of 1280 x 720 pixels while none is set.
//
// The current platform is set by the app (the window) and by tests; it is not owned and must
// stay alive while it is current (ScreenScope does that for tests). Main thread only.
#pragma once

#include "engine/math.h"
#include "platform/ui.h"

namespace tp {

class Screen {
  public:
    // The current size in pixels, each at least 1 (a platform answering less is logged once and
    // read as 1). Cost: one virtual call each.
    static int width();
    static int height();
    static Vec2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
    // Makes platform current; nullptr goes back to the headless default.
    static void setPlatform(UiPlatform* platform);
    // The platform set with setPlatform, or nullptr while the headless default is in use.
    static UiPlatform* platform();
};

// A screen of a size set in code: the headless default, and what tests resize.
class FixedScreen : public UiPlatform {
  public:
    // Both sizes must be at least 1 pixel.
    explicit FixedScreen(int width = kHeadlessScreenWidth, int height = kHeadlessScreenHeight);
    void resize(int width, int height);
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }

  private:
    int width_;
    int height_;
};

// Makes a platform current for its lifetime and then puts the previous one back.
class ScreenScope {
  public:
    explicit ScreenScope(UiPlatform& platform) : previous_(Screen::platform()) {
        Screen::setPlatform(&platform);
    }
    ~ScreenScope() { Screen::setPlatform(previous_); }
    ScreenScope(const ScreenScope&) = delete;
    ScreenScope& operator=(const ScreenScope&) = delete;

  private:
    UiPlatform* previous_;
};

}  // namespace tp
