#include "game/creatures/location_marker.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/world.h"
#include "game/level_play/game_play_references.h"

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

// Passes over the rectangles to keep clear of; enough for the few HUD elements at one edge.
constexpr int kClearPasses = 4;

// The pivot's bounds for an icon of w x h pixels on a screen of screenW x screenH.
struct Bounds {
    tp::Vec2 lo;
    tp::Vec2 hi;
};
Bounds boundsFor(float w, float h, int screenW, int screenH) {
    const float minX = (w + kSideMargin) * 0.5f;
    return {
        {minX, h * 0.5f},
        {static_cast<float>(screenW) - minX, static_cast<float>(screenH) + kTopAllowance - minX}};
}

tp::Rect unite(const tp::Rect& a, const tp::Rect& b) {
    const tp::Vec2 lo = glm::min(a.min(), b.min());
    const tp::Vec2 hi = glm::max(a.max(), b.max());
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool isWithin(const tp::SceneObject* o, const tp::SceneObject& ancestor) {
    for (; o != nullptr; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

}  // namespace

void LocationMarker::describe(tp::TypeBuilder<LocationMarker>& t) {
    t.field("img", &LocationMarker::img)
        .field("targets", &LocationMarker::targets)
        .field("Meter", &LocationMarker::Meter)
        .field("offSet", &LocationMarker::offSet)
        .field("keepClearOf", &LocationMarker::keepClearOf);
}

tp::Vec2 LocationMarker::placeIcon(tp::Vec2 projected, float w, float h, int screenW, int screenH,
                                   bool behind) {
    const Bounds b = boundsFor(w, h, screenW, screenH);
    float px = projected.x;
    if (behind) px = px < static_cast<float>(screenW / 2) ? b.hi.x : b.lo.x;
    return {hold(px, b.lo.x, b.hi.x), hold(projected.y, b.lo.y, b.hi.y)};
}

tp::Vec2 LocationMarker::keepClear(tp::Vec2 pivot, const tp::Rect& footprint,
                                   const std::vector<tp::Rect>& avoid, tp::Vec2 lo, tp::Vec2 hi) {
    // The pivots at which the footprint overlaps r form an open box; its edges are clear.
    const auto covers = [&footprint](const tp::Rect& r, tp::Vec2 p) {
        const tp::Vec2 boxLo = r.min() - footprint.max();
        const tp::Vec2 boxHi = r.max() - footprint.min();
        return p.x > boxLo.x && p.x < boxHi.x && p.y > boxLo.y && p.y < boxHi.y;
    };
    const auto coversAny = [&](tp::Vec2 p) {
        return std::any_of(avoid.begin(), avoid.end(),
                           [&](const tp::Rect& r) { return covers(r, p); });
    };
    for (int pass = 0; pass < kClearPasses; ++pass) {
        bool moved = false;
        for (const tp::Rect& r : avoid) {
            if (!covers(r, pivot)) continue;
            const tp::Vec2 boxLo = r.min() - footprint.max();
            const tp::Vec2 boxHi = r.max() - footprint.min();
            // The four ways out that the bounds allow, shortest first (ties in this order).
            std::array<tp::Vec2, 4> outs{
                {{boxLo.x, pivot.y}, {boxHi.x, pivot.y}, {pivot.x, boxLo.y}, {pivot.x, boxHi.y}}};
            auto end = std::remove_if(outs.begin(), outs.end(), [&](tp::Vec2 o) {
                return o.x < lo.x || o.x > hi.x || o.y < lo.y || o.y > hi.y;
            });
            if (end == outs.begin()) continue;
            std::stable_sort(outs.begin(), end, [&](tp::Vec2 a, tp::Vec2 b) {
                return glm::distance(a, pivot) < glm::distance(b, pivot);
            });
            // The shortest way that lands clear of every rectangle; else simply the shortest.
            auto free = std::find_if(outs.begin(), end, [&](tp::Vec2 o) { return !coversAny(o); });
            pivot = free != end ? *free : outs.front();
            moved = true;
        }
        if (!moved) break;
    }
    return pivot;
}

std::string LocationMarker::meterText(float distance) {
    // A distance is never negative; a value that is not a number reads as 0.
    const float shown = std::isnan(distance) ? 0.0f : hold(distance, 0.0f, kLongestShownDistance);
    return std::to_string(static_cast<long long>(std::trunc(shown))) + "m";
}

void LocationMarker::onEnable() {
    showIcon(true);
}

void LocationMarker::onDisable() {
    // While the world itself ends, objects go in no particular order: leave them alone.
    if (!world().tearingDown()) showIcon(false);
}

void LocationMarker::showIcon(bool shown) {
    tp::Image* icon = img.get();
    if (icon == nullptr || icon->destroyed() || icon->object().activeSelf() == shown) return;
    icon->object().setActive(shown);
    tp::trace().emit(shown ? "marker_shown" : "marker_hidden", {{"path", icon->object().path()}});
}

tp::SceneObject* LocationMarker::distanceFrom() const {
    if (const GamePlayReferences* refs = GamePlayReferences::Instance)
        if (tp::SceneObject* wolf = refs->Player.get();
            wolf != nullptr && wolf->activeInHierarchy())
            return wolf;
    return targets.get();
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
        const int screenW = tp::Screen::width();
        const int screenH = tp::Screen::height();
        tp::Vec2 at = placeIcon({p.x + offSet.x, p.y + offSet.y}, r.width, r.height, screenW,
                                screenH, behind);
        std::vector<tp::Rect> avoid;
        for (const tp::ObjectRef& ref : keepClearOf) {
            const tp::SceneObject* o = ref.get();
            if (o == nullptr || !tp::Canvas::isVisible(*o)) continue;
            if (const auto* element = o->getComponent<tp::RectTransform>())
                avoid.push_back(element->rect());
        }
        if (!avoid.empty()) {
            // What the marker covers, relative to its pivot: the icon, and the label when it
            // moves with the icon.
            tp::Rect covered = r;
            const tp::Label* label = Meter.get();
            if (label != nullptr && isWithin(&label->object(), icon->object()))
                if (const auto* labelRect = label->getComponent<tp::RectTransform>())
                    covered = unite(covered, labelRect->rect());
            const tp::Vec2 pivotNow = rect->screenPosition();
            covered.x -= pivotNow.x;
            covered.y -= pivotNow.y;
            const Bounds b = boundsFor(r.width, r.height, screenW, screenH);
            at = keepClear(at, covered, avoid, b.lo, b.hi);
        }
        rect->setScreenPosition(at);
    }

    if (tp::SceneObject* from = distanceFrom())
        if (tp::Label* label = Meter.get())
            label->setText(meterText(glm::distance(position, from->position())));
}

void LocationMarker::warnOnce(bool& warned, const char* why) {
    if (warned) return;
    warned = true;
    tp::logWarning("LocationMarker " + object().path() + ": " + why);
}
