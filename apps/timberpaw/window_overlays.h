// What the window draws over the game itself: the simulated ad network's full-screen "video"
// (a countdown with a close button), the frame-time readout (F3) and the pointer's floating
// stick. Everything is in framebuffer pixels, origin top-left, y down, sized by the UI scale
// (engine/ui/layout.h) so it looks the same at every window size. Needs the renderer's
// context current. Main thread only.
#pragma once

#include <string>

#include "backends/gl_render/ui_renderer.h"
#include "engine/math.h"
#include "engine/ui/layout.h"

namespace tp {

class SimAdNetwork;

// The close button of the ad video in a framebuffer of width x height pixels.
PixelRect adCloseButton(int width, int height);
// True when the framebuffer pixel lies on the close button.
bool onAdCloseButton(Vec2 pixel, int width, int height);
// Draws the video overlay while the network shows a full-screen ad; nothing otherwise. The
// countdown is the video's remaining seconds, rounded up.
void drawAdVideo(UiRenderer& ui, const SimAdNetwork& ads, int width, int height);

// The last frames' times, for the F3 readout.
class FrameTimes {
  public:
    static constexpr int kFrames = 60;
    // One frame's wall-clock seconds, from one frame's start to the next.
    void add(double seconds);
    // "16.7 ms  60 fps" over the frames kept; "" before the first.
    std::string text() const;

  private:
    double seconds_[kFrames] = {};
    int count_ = 0;
    int next_ = 0;
};

void drawFrameTimes(UiRenderer& ui, const std::string& text, int width, int height);

// The floating stick: a ring where the pointer went down and a knob where it is now, both in
// UI screen units (y up), as SdlInput reports them.
void drawPointerStick(UiRenderer& ui, Vec2 origin, Vec2 knob, float radiusUnits, int width,
                      int height);

}  // namespace tp
