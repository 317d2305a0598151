// Slider: a value within a range, shown as a filled bar (the level's progress, a volume).
//
// Scene fields (registered type "Slider"):
//   value     number, default 0; a value outside minValue..maxValue is logged and clamped
//   minValue  number, default 0
//   maxValue  number, default 1; a maximum below the minimum is logged and raised to it
//   traced    true or false, default false: report every change of the value in the trace
//
// A traced slider emits "slider_value" with "path" (the object's path) and "value" (rounded
// to 4 decimals) each time its value changes, by a setter or by moving a bound.
//
// Every setter keeps minValue <= value <= maxValue: a value outside the range is clamped (one
// that is not a number reads as minValue), moving one bound past the other moves the other
// along, so the range is never inverted, and a bound that is not a number is ignored.
// Main thread only.
#pragma once

#include "engine/component.h"

namespace tp {

template <class T>
class TypeBuilder;

class Slider : public Component {
  public:
    static void describe(TypeBuilder<Slider>& t);

    float value() const { return value_; }
    void setValue(float value);
    float minValue() const { return minValue_; }
    void setMinValue(float minValue);
    float maxValue() const { return maxValue_; }
    void setMaxValue(float maxValue);
    // Where the value sits in the range, 0..1; 0 when the range is empty.
    float normalizedValue() const;
    bool traced() const { return traced_; }
    void setTraced(bool traced) { traced_ = traced; }

  protected:
    void awake() override;

  private:
    // Reports a change of the value since `before` when traced.
    void traceChange(float before) const;

    float value_ = 0;
    float minValue_ = 0;
    float maxValue_ = 1;
    bool traced_ = false;
};

}  // namespace tp
