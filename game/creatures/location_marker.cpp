#include "game/creatures/location_marker.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/ui/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

namespace {

// Pixels of extra margin: the icon keeps clear of the side edges by half of kSideMargin more
// than half its width, and may rise kTopAllowance pixels above the top edge less that margin.
constexpr float kSideMargin = 150.0f;
constexpr float kTopAllowance = 70.0f;

// Distances beyond this many metres read as this many: the label stays a whole number.
constexpr float kLongestShownDistance = 1e9f;

// Clamps without requiring lo <= hi: when the bounds cross, hi wins.
float hold(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

}  // namespace

void LocationMarker::describe(tp::TypeBuilder<LocationMarker>& t) {
    t.field("img", &LocationMarker::img)
        .field("targets", &LocationMarker::targets)
        .field("Meter", &LocationMarker::Meter)
        .field("offSet", &LocationMarker::offSet);
}

tp::Vec2 LocationMarker::placeIcon(tp::Vec2 projected, float w, float h, int screenW, int screenH,
                                   bool behind) {
    const float minX = (w + kSideMargin) * 0.5f;
    const float maxX = static_cast<float>(screenW) - minX;
    const float minY = h * 0.5f;
    const float maxY = static_cast<float>(screenH) + kTopAllowance - minX;
    float px = projected.x;
    if (behind) px = px < static_cast<float>(screenW / 2) ? maxX : minX;
    return {hold(px, minX, maxX), hold(projected.y, minY, maxY)};
}

std::string LocationMarker::meterText(float distance) {
    // A distance is never negative; a value that is not a number reads as 0.
    const float shown = std::isnan(distance) ? 0.0f : hold(distance, 0.0f, kLongestShownDistance);
    return std::to_string(static_cast<long long>(std::trunc(shown))) + "m";
}

void LocationMarker::start() {
    if (tp::Image* icon = img.get()) icon->object().setActive(true);
}

void LocationMarker::update() {
    tp::Image* icon = img.get();
    tp::RectTransform* rect = icon != nullptr ? icon->getComponent<tp::RectTransform>() : nullptr;
    const tp::Camera* camera = tp::Camera::main();
    tp::SceneObject* reference = targets.get();
    const tp::Vec3 position = object().position();

    if (reference == nullptr) warnOnce(warnedNoTarget_, "no reference body (targets) is set");
    if (rect == nullptr) {
        warnOnce(warnedNoIcon_, "no icon image with a RectTransform (img) is set");
    } else if (camera == nullptr) {
        warnOnce(warnedNoCamera_, "no main camera to project with");
    } else {
        const tp::Vec3 p = camera->worldToScreenPoint(position);
        const bool behind = reference != nullptr &&
                            glm::dot(position - reference->position(), reference->forward()) < 0;
        const tp::Rect r = rect->rect();
        rect->setScreenPosition(placeIcon({p.x + offSet.x, p.y + offSet.y}, r.width, r.height,
                                          tp::Screen::width(), tp::Screen::height(), behind));
    }

    if (reference != nullptr)
        if (tp::Label* label = Meter.get())
            label->setText(meterText(glm::distance(position, reference->position())));
}

void LocationMarker::warnOnce(bool& warned, const char* why) {
    if (warned) return;
    warned = true;
    tp::logWarning("LocationMarker " + object().path() + ": " + why);
}
