#include "engine/ui/image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/ui/named_value_codec.h"

namespace tp {

namespace {

constexpr std::array<NamedValue<FillMethod>, 3> kFillMethodNames{{
    {"none", FillMethod::None},
    {"horizontal", FillMethod::Horizontal},
    {"radial", FillMethod::Radial},
}};

// Not-a-number reads as 0: an empty fill is the safe way to draw a ratio gone wrong.
float clampFraction(float value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

template <>
struct FieldCodec<FillMethod> {
    static constexpr const char* expected = "\"none\", \"horizontal\" or \"radial\"";
    static Result<void> read(FillMethod& out, const nlohmann::json& v, const LoadScope& s) {
        return readNamedValue<FillMethod>(out, v, s, kFillMethodNames, expected);
    }
    static void copy(FillMethod& d, const FillMethod& s, const RefRemap&) { d = s; }
};

void Image::describe(TypeBuilder<Image>& t) {
    t.field("sprite", &Image::sprite_)
        .field("color", &Image::color_)
        .field("fillAmount", &Image::fillAmount_)
        .field("fillMethod", &Image::fillMethod_)
        .field("preserveAspect", &Image::preserveAspect_);
}

void Image::awake() {
    // Game code fills images from ratios that may overshoot and gets them clamped silently, but
    // a scene that asks for more than all of an image is a mistake in the data worth a line.
    if (fillAmount_ != clampFraction(fillAmount_)) {
        logWarning("image " + object().path() + ": fill amount " + std::to_string(fillAmount_) +
                   " is outside 0..1; clamped");
        fillAmount_ = clampFraction(fillAmount_);
    }
}

void Image::setFillAmount(float amount) {
    fillAmount_ = clampFraction(amount);
}

}  // namespace tp
