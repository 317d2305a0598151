// How the UI's screen relates to the framebuffer it is drawn into, and which rectangle an
// element is drawn in.
//
// Scaling. Scenes are laid out on a reference screen of 1280 x 720 units. A window reports to
// the engine (through ScaledScreen) its framebuffer divided by one factor, the smaller of
// framebufferWidth / 1280 and framebufferHeight / 720: a wide window matches the height (720
// units tall, more than 1280 wide), a narrow or tall one matches the width (1280 units wide,
// more than 720 tall). The reference rectangle therefore always fits whole on screen, every
// element keeps its size relative to the window at every window size, and anchored elements
// spread over the extra room. Everything in the engine (RectTransform::rect,
// Camera::worldToScreenPoint, the pointer's hit tests) works in those units; the renderer maps
// them onto the framebuffer with framebufferFromScreen.
//
// A platform that reports its framebuffer size unscaled still works: the UI is then laid out in
// framebuffer pixels, one unit per pixel.
#pragma once

#include "engine/math.h"
#include "engine/ui/rect_transform.h"
#include "platform/ui.h"

namespace tp {

class SceneObject;

inline constexpr int kReferenceScreenWidth = 1280;
inline constexpr int kReferenceScreenHeight = 720;

// The UI screen for a framebuffer: its size in UI units (each at least 1) and the framebuffer
// pixels per unit.
struct UiScale {
    int width = kReferenceScreenWidth;
    int height = kReferenceScreenHeight;
    float pixelsPerUnit = 1;
};

// The scale for a framebuffer of width x height pixels (values below 1 read as 1).
UiScale uiScaleFor(int framebufferWidth, int framebufferHeight);

// The screen a window reports to the engine: its framebuffer in UI units (see above). The window
// calls setFramebufferSize whenever its drawable size changes.
class ScaledScreen : public UiPlatform {
  public:
    ScaledScreen() = default;
    ScaledScreen(int framebufferWidth, int framebufferHeight);
    void setFramebufferSize(int framebufferWidth, int framebufferHeight);
    int screenWidth() const override { return scale_.width; }
    int screenHeight() const override { return scale_.height; }
    const UiScale& scale() const { return scale_; }

  private:
    UiScale scale_;
};

// A rectangle in framebuffer pixels: (x, y) is its top-left corner, y down, the frame the
// renderer and the window's pointer work in.
struct PixelRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const PixelRect&) const = default;
};

// Maps a rectangle of the current UI screen (Screen::size(), y up) onto a framebuffer of
// width x height pixels (y down). Cost: two divisions.
PixelRect framebufferFromScreen(const Rect& screenRect, int framebufferWidth,
                                int framebufferHeight);
// The inverse for a point: a framebuffer pixel position (y down) as a point of the current UI
// screen (y up), what a pointer hit test compares with RectTransform::contains.
Vec2 screenFromFramebuffer(Vec2 pixel, int framebufferWidth, int framebufferHeight);

// The rectangle an element is drawn in, in UI screen units: its own RectTransform's, or for an
// element without one the rectangle of its nearest ancestor that has one (it covers its
// parent), or the whole screen. Cost: one walk up the hierarchy.
Rect elementRect(const SceneObject& element);

}  // namespace tp
