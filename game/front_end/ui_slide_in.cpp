/*
 * Eases a panel from beyond one screen edge to the place it was laid out in. awake takes the
 * resting position, which onEnable and OpenWindow then rely on; OpenWindow pushes the animated
 * position outward by one screen and update pulls it back a fraction per frame. The same SlideType
 * picks the offset direction in one and the axis in the other. Scene data reaches that enum
 * through the codec here, by word or by number.
 */
#include "game/front_end/ui_slide_in.h"

#include <algorithm>
#include <array>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/ui/named_value_codec.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

namespace {

constexpr std::array<tp::NamedValue<SlideType>, 4> kSlideNames{{
    {"FromBottom", SlideType::FromBottom},
    {"FromTop", SlideType::FromTop},
    {"FromLeft", SlideType::FromLeft},
    {"FromRight", SlideType::FromRight},
}};

// The smooth-step blend of from and to by t clamped to 0..1.
float smoothStep(float from, float to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The weight has zero slope at both ends; t = 0.5 gives 0.25 * 2 = 0.5. update feeds each
    // result back in as from, so with that weight 800 pixels to go become 400, then 200.
    const float k = t * t * (3.0f - 2.0f * t);
    return to * k + from * (1.0f - k);
}

}  // namespace

namespace tp {

// Scene data names the edge by its word or by its number, 0 to 3.
template <>
struct FieldCodec<SlideType> {
    static constexpr const char* expected =
        "\"FromBottom\", \"FromTop\", \"FromLeft\", \"FromRight\" or 0 to 3";
    static Result<void> read(SlideType& out, const nlohmann::json& v, const LoadScope& s) {
        if (v.is_number_integer()) {
            const auto n = v.get<std::int64_t>();
            // Checked in 64 bits before the cast, so a huge number cannot wrap round to a valid
            // edge, and out keeps its value on an error.
            if (n < 0 || n > 3) return s.error(expected, v);
            out = static_cast<SlideType>(n);
            return {};
        }
        return readNamedValue<SlideType>(out, v, s, kSlideNames, expected);
    }
    static void copy(SlideType& d, const SlideType& s, const RefRemap&) { d = s; }
};

}  // namespace tp

void UISlideIn::describe(tp::TypeBuilder<UISlideIn>& t) {
    t.field("slideType", &UISlideIn::slideType)
        .field("smooth", &UISlideIn::smooth)
        .method("OpenWindow", &UISlideIn::OpenWindow);
}

void UISlideIn::awake() {
    rectObject = getComponent<tp::RectTransform>();
    tp::RectTransform* rect = rectObject.get();
    if (rect == nullptr) {
        // rectObject stays null from here on, which makes OpenWindow and update return early.
        tp::logWarning("slide-in panel " + object().path() +
                       " has no RectTransform; it stays where it is");
        return;
    }
    anchoredPosition = rect->anchoredPosition();
    startingPosition = anchoredPosition;
}

void UISlideIn::onEnable() {
    OpenWindow();
}

void UISlideIn::OpenWindow() {
    tp::RectTransform* rect = rectObject.get();
    if (rect == nullptr) return;
    // The screen is read now, not when the panel was laid out, so a resized window still
    // starts the panel fully outside.
    const tp::Vec2 screen = tp::Screen::size();
    switch (slideType) {
        case SlideType::FromBottom:
            // With a resting y of 0 and a screen 1080 high the panel starts at -1080.
            startingPosition.y -= screen.y;
            break;
        case SlideType::FromTop:
            startingPosition.y += screen.y;
            break;
        case SlideType::FromLeft:
            startingPosition.x -= screen.x;
            break;
        case SlideType::FromRight:
            startingPosition.x += screen.x;
            break;
    }
    rect->setAnchoredPosition(startingPosition);
}

void UISlideIn::update() {
    tp::RectTransform* rect = rectObject.get();
    if (rect == nullptr) return;
    switch (slideType) {
        case SlideType::FromLeft:
        case SlideType::FromRight:
            startingPosition.x = smoothStep(startingPosition.x, anchoredPosition.x, smooth);
            break;
        case SlideType::FromBottom:
        case SlideType::FromTop:
            startingPosition.y = smoothStep(startingPosition.y, anchoredPosition.y, smooth);
            break;
    }
    rect->setAnchoredPosition(startingPosition);
}
