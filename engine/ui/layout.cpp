#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/scene_object.h"
#include "engine/ui/screen.h"

namespace tp {

UiScale uiScaleFor(int framebufferWidth, int framebufferHeight) {
    const float width = static_cast<float>(std::max(framebufferWidth, 1));
    const float height = static_cast<float>(std::max(framebufferHeight, 1));
    // The smaller ratio wins so that the whole reference rectangle stays on screen; the other
    // axis gets more units than the reference instead of cutting elements off.
    const float factor = std::min(width / static_cast<float>(kReferenceScreenWidth),
                                  height / static_cast<float>(kReferenceScreenHeight));
    UiScale scale;
    scale.pixelsPerUnit = factor;
    scale.width = std::max(1, static_cast<int>(std::lround(width / factor)));
    scale.height = std::max(1, static_cast<int>(std::lround(height / factor)));
    return scale;
}

ScaledScreen::ScaledScreen(int framebufferWidth, int framebufferHeight)
    : scale_(uiScaleFor(framebufferWidth, framebufferHeight)) {}

void ScaledScreen::setFramebufferSize(int framebufferWidth, int framebufferHeight) {
    scale_ = uiScaleFor(framebufferWidth, framebufferHeight);
}

PixelRect framebufferFromScreen(const Rect& screenRect, int framebufferWidth,
                                int framebufferHeight) {
    const Vec2 screen = Screen::size();
    const float sx = static_cast<float>(framebufferWidth) / screen.x;
    const float sy = static_cast<float>(framebufferHeight) / screen.y;
    // The UI counts y up from the bottom edge, the framebuffer rows down from the top, so the
    // top edge of the rectangle (y + height) becomes its first row.
    return {screenRect.x * sx, (screen.y - screenRect.y - screenRect.height) * sy,
            screenRect.width * sx, screenRect.height * sy};
}

Vec2 screenFromFramebuffer(Vec2 pixel, int framebufferWidth, int framebufferHeight) {
    const Vec2 screen = Screen::size();
    const float sx = screen.x / static_cast<float>(std::max(framebufferWidth, 1));
    const float sy = screen.y / static_cast<float>(std::max(framebufferHeight, 1));
    return {pixel.x * sx, screen.y - pixel.y * sy};
}

Rect elementRect(const SceneObject& element) {
    for (const SceneObject* o = &element; o != nullptr; o = o->parent())
        if (const auto* rt = o->getComponent<RectTransform>()) return rt->rect();
    const Vec2 screen = Screen::size();
    return {0, 0, screen.x, screen.y};
}

}  // namespace tp
