/*
 * Keeps a number between two adjustable bounds and reports its movement. Loaded fields bypass the
 * setters, so awake repairs them once, with warnings but no trace event. Afterwards each range
 * setter notes the old value, restores the order and lets traceChange decide whether to emit.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/type_builder.h"

namespace tp {

void Slider::describe(TypeBuilder<Slider>& t) {
    t.field("value", &Slider::value_)
        .field("minValue", &Slider::minValue_)
        .field("maxValue", &Slider::maxValue_)
        .field("traced", &Slider::traced_);
}

void Slider::awake() {
    // Scene data is read field by field, so only now can the three be checked together.
    if (maxValue_ < minValue_) {
        logWarning("slider " + object().path() + ": maximum " + std::to_string(maxValue_) +
                   " is below the minimum " + std::to_string(minValue_) + "; raised to it");
        maxValue_ = minValue_;
    }
    // The bounds must be in order first, as std::clamp is undefined otherwise: minimum 5, maximum
    // 2, value 3 ends as 5, 5, 5.
    if (const float clamped = std::clamp(value_, minValue_, maxValue_); clamped != value_) {
        logWarning("slider " + object().path() + ": value " + std::to_string(value_) +
                   " is outside its range; clamped to " + std::to_string(clamped));
        value_ = clamped;
    }
}

void Slider::setValue(float value) {
    const float before = value_;
    // NaN is caught first because std::clamp would pass it through.
    value_ = std::isnan(value) ? minValue_ : std::clamp(value, minValue_, maxValue_);
    traceChange(before);
}

void Slider::setMinValue(float minValue) {
    if (std::isnan(minValue)) return;
    const float before = value_;
    minValue_ = minValue;
    // Raising the minimum of 0..1 to 3 gives 3..3, and the value follows to 3.
    maxValue_ = std::max(maxValue_, minValue_);
    value_ = std::clamp(value_, minValue_, maxValue_);
    traceChange(before);
}

void Slider::setMaxValue(float maxValue) {
    if (std::isnan(maxValue)) return;
    const float before = value_;
    maxValue_ = maxValue;
    minValue_ = std::min(minValue_, maxValue_);
    value_ = std::clamp(value_, minValue_, maxValue_);
    traceChange(before);
}

void Slider::traceChange(float before) const {
    if (!traced_ || value_ == before || !trace().enabled()) return;
    // Rounding in double lets 0.1f be reported as 0.1, without float noise.
    trace().emit("slider_value", {{"path", object().path()},
                                  {"value", std::round(double{value_} * 10000.0) / 10000.0}});
}

float Slider::normalizedValue() const {
    const float range = maxValue_ - minValue_;
    return range > 0 ? (value_ - minValue_) / range : 0;
}

}  // namespace tp
