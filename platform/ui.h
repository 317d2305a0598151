// What the UI needs from the platform: the size of the screen it is laid out on. The window
// answers with its drawable size (which changes when the player resizes it); headless runs and
// tests use a fixed size, kHeadlessScreenWidth x kHeadlessScreenHeight unless a test picks
// another. The engine reaches it through tp::Screen (engine/ui/screen.h).
//
// Units: pixels. A usable screen is at least 1 x 1; a platform may briefly answer 0 (a
// minimised window) and the engine then lays out on 1 x 1 rather than dividing by zero.
// Threads: every call comes from the main thread. Cost: a call is expected to be a field read;
// the UI asks several times per element per frame.
#pragma once

namespace tp {

inline constexpr int kHeadlessScreenWidth = 1280;
inline constexpr int kHeadlessScreenHeight = 720;

class UiPlatform {
  public:
    virtual ~UiPlatform() = default;
    // The drawable area, in pixels.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
};

}  // namespace tp
