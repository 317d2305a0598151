/*
 * Draws flat rectangles and text over the finished game picture, with sizes given in UI units and
 * multiplied by the pixels per unit of the current framebuffer. Later calls cover earlier ones, so
 * the order of drawing is the order of the layers. The ad's close button is laid out in one
 * function that both the drawing and the hit test use. FrameTimes only gathers and formats
 * numbers; its text is handed to drawFrameTimes.
 */
#include "apps/timberpaw/window_overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "backends/sim_ad_network/sim_ad_network.h"

namespace tp {

namespace {

float unit(int width, int height) {
    return uiScaleFor(width, height).pixelsPerUnit;
}

// The video's frame: 720 x 405 units, centred.
PixelRect videoBox(int width, int height) {
    const float u = unit(width, height);
    const float w = 720 * u, h = 405 * u;
    return {(static_cast<float>(width) - w) / 2, (static_cast<float>(height) - h) / 2, w, h};
}

void fill(UiRenderer& ui, const PixelRect& r, const Color& c, int width, int height) {
    ui.drawRect(r.x, r.y, r.width, r.height, c, width, height);
}

}  // namespace

// Placed 16 units in from the video's top right corner. With one pixel per unit in 1280 x 720, the
// video starts at (280, 157.5) and the button at (844, 173.5).
PixelRect adCloseButton(int width, int height) {
    const float u = unit(width, height);
    const PixelRect box = videoBox(width, height);
    const float w = 140 * u, h = 52 * u;
    return {box.x + box.width - w - 16 * u, box.y + 16 * u, w, h};
}

bool onAdCloseButton(Vec2 pixel, int width, int height) {
    const PixelRect r = adCloseButton(width, height);
    return pixel.x >= r.x && pixel.x <= r.x + r.width && pixel.y >= r.y &&
           pixel.y <= r.y + r.height;
}

void drawAdVideo(UiRenderer& ui, const SimAdNetwork& ads, int width, int height) {
    if (!ads.isShowing()) return;
    const float u = unit(width, height);
    const double remaining = ads.remainingSeconds();
    fill(ui, {0, 0, static_cast<float>(width), static_cast<float>(height)},
         {0.02f, 0.03f, 0.05f, 0.94f}, width, height);
    const PixelRect box = videoBox(width, height);
    fill(ui, box, {0.10f, 0.27f, 0.32f, 1}, width, height);
    // A light band sweeps across the frame as the video plays, so it reads as moving picture.
    const double phase = std::fmod(remaining, 2.0) / 2.0;
    const float bandWidth = box.width * 0.18f;
    // The remaining time falls, so 1 - phase rises and the band moves left to right, starting over
    // every two seconds. With 5.5 s left, phase is 0.75 and the band has covered a quarter of its
    // way.
    const float bandX = box.x + static_cast<float>(1.0 - phase) * (box.width - bandWidth);
    fill(ui, {bandX, box.y, bandWidth, box.height}, {0.20f, 0.42f, 0.46f, 1}, width, height);

    const Color light{0.95f, 0.96f, 0.97f, 1};
    ui.drawText(box.x + 32 * u, box.y + box.height * 0.38f, 34 * u, "Simulated video ad", light,
                width, height);
    const bool rewarded = ads.showingFormat() == AdFormat::Rewarded;
    // Rounding up shows 5 for 4.2 s left. The tiny subtraction keeps a rounding error just above 5
    // from showing as 6.
    const int seconds = static_cast<int>(std::ceil(std::max(0.0, remaining) - 1e-9));
    char countdown[64];
    std::snprintf(countdown, sizeof countdown, "%s %d s", rewarded ? "Reward in" : "Ends in",
                  seconds);
    ui.drawText(box.x + 32 * u, box.y + box.height * 0.38f + 54 * u, 28 * u, countdown, light,
                width, height);
    // The progress bar under the picture.
    const double total = std::max(ads.settings().videoSeconds, 1e-3);
    // The total was held above zero for this division, and the clamp keeps the bar inside its
    // trough. With 3 of 12 seconds left it is 0.75 full.
    const float done = static_cast<float>(std::clamp(1.0 - remaining / total, 0.0, 1.0));
    fill(ui, {box.x, box.y + box.height - 10 * u, box.width, 10 * u}, {0.05f, 0.10f, 0.12f, 1},
         width, height);
    fill(ui, {box.x, box.y + box.height - 10 * u, box.width * done, 10 * u},
         {0.95f, 0.75f, 0.20f, 1}, width, height);

    const PixelRect close = adCloseButton(width, height);
    fill(ui, close, {0.88f, 0.88f, 0.90f, 1}, width, height);
    ui.drawText(close.x + 30 * u, close.y + 10 * u, 30 * u, "Close", {0.08f, 0.09f, 0.10f, 1},
                width, height);
}

// A ring buffer: once 60 times are stored, the next one overwrites the oldest and the count stays
// at 60.
void FrameTimes::add(double seconds) {
    seconds_[next_] = seconds;
    next_ = (next_ + 1) % kFrames;
    count_ = std::min(count_ + 1, kFrames);
}

std::string FrameTimes::text() const {
    if (count_ == 0) return "";
    double sum = 0, worst = 0;
    // Slots fill from 0, so the first count_ entries are the valid ones. Once the ring has wrapped
    // their order is mixed, which neither a sum nor a maximum minds.
    for (int i = 0; i < count_; ++i) {
        sum += seconds_[i];
        worst = std::max(worst, seconds_[i]);
    }
    const double mean = sum / count_;
    char out[96];
    // The rate comes from the mean time, not from averaged rates: frames of 10 and 30 ms give 20.0
    // ms, 50 fps, worst 30.0 ms.
    std::snprintf(out, sizeof out, "%.1f ms  %.0f fps  worst %.1f ms", mean * 1000,
                  mean > 0 ? 1.0 / mean : 0.0, worst * 1000);
    return out;
}

void drawFrameTimes(UiRenderer& ui, const std::string& text, int width, int height) {
    if (text.empty()) return;
    const float u = unit(width, height);
    fill(ui, {8 * u, 8 * u, 420 * u, 36 * u}, {0, 0, 0, 0.6f}, width, height);
    ui.drawText(16 * u, 12 * u, 24 * u, text, {0.6f, 1.0f, 0.6f, 1}, width, height);
}

void drawPointerStick(UiRenderer& ui, Vec2 origin, Vec2 knob, float radiusUnits, int width,
                      int height) {
    // The stick's area, drawn as a square of its full deflection, and the knob clamped to it.
    Vec2 offset = knob - origin;
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    // Shortens the offset to the radius but keeps its direction: (30, 40) with radius 25 has
    // length 50 and becomes (15, 20).
    if (length > radiusUnits) offset *= radiusUnits / length;
    const float r = radiusUnits;
    const PixelRect area =
        framebufferFromScreen({origin.x - r, origin.y - r, 2 * r, 2 * r}, width, height);
    fill(ui, area, {1, 1, 1, 0.18f}, width, height);
    // The knob's half side. Only its centre is clamped, so at full deflection it reaches past the
    // area's edge.
    const float k = r * 0.4f;
    const Vec2 at = origin + offset;
    const PixelRect dot = framebufferFromScreen({at.x - k, at.y - k, 2 * k, 2 * k}, width, height);
    fill(ui, dot, {1, 1, 1, 0.55f}, width, height);
}

}  // namespace tp
