#include "engine/ui/screen.h"

#include <cassert>
#include <string>

#include "engine/log.h"

namespace tp {

namespace {

UiPlatform*& currentPlatform() {
    static UiPlatform* platform = nullptr;
    return platform;
}

// Whether the current platform's unusable size was reported already.
bool& warnedAboutSize() {
    static bool warned = false;
    return warned;
}

const UiPlatform& activePlatform() {
    static const FixedScreen headless;
    const UiPlatform* platform = currentPlatform();
    return platform != nullptr ? *platform : headless;
}

// Layout divides by the screen size (anchors, the camera's aspect), so a size below one pixel,
// which a minimised window may report, is read as one pixel. The warning is given once per
// platform made current: a window that stays minimised would otherwise repeat it every frame.
int usable(int pixels, const char* what) {
    if (pixels >= 1) return pixels;
    if (!warnedAboutSize()) {
        warnedAboutSize() = true;
        logWarning(std::string("screen ") + what + " of " + std::to_string(pixels) +
                   " pixels reported; laying out on 1 pixel instead");
    }
    return 1;
}

}  // namespace

int Screen::width() {
    return usable(activePlatform().screenWidth(), "width");
}

int Screen::height() {
    return usable(activePlatform().screenHeight(), "height");
}

void Screen::setPlatform(UiPlatform* platform) {
    currentPlatform() = platform;
    warnedAboutSize() = false;
}

UiPlatform* Screen::platform() {
    return currentPlatform();
}

FixedScreen::FixedScreen(int width, int height) : width_(width), height_(height) {
    assert(width >= 1 && height >= 1);
}

void FixedScreen::resize(int width, int height) {
    assert(width >= 1 && height >= 1);
    width_ = width;
    height_ = height;
}

}  // namespace tp
