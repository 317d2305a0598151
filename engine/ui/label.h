// Label: a line or block of text drawn in its RectTransform's rectangle.
//
// Scene fields (registered type "Label"):
//   text       text, default ""
//   fontSize   whole number of pixels, default 24; values below 1 are logged and read as 24
//   color      [r, g, b] or [r, g, b, a], default white
//   alignment  "left", "center" or "right", default "left": where lines sit horizontally
//   traced     true or false, default false: report every change of the text in the trace
//
// A traced label emits "label_text" with "path" (the object's path) and "text" each time
// setText changes its text; setting the same text again emits nothing, so a clock written every
// frame reports only the seconds that really change. Main thread only.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace tp {

template <class T>
class TypeBuilder;

enum class TextAlignment { Left, Center, Right };

class Label : public Component {
  public:
    static constexpr int kDefaultFontSize = 24;

    static void describe(TypeBuilder<Label>& t);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    int fontSize() const { return fontSize_; }
    // Pixels, at least 1; smaller values give the default size.
    void setFontSize(int pixels);
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment) { alignment_ = alignment; }
    bool traced() const { return traced_; }
    void setTraced(bool traced) { traced_ = traced; }

  protected:
    void awake() override;

  private:
    std::string text_;
    int fontSize_ = kDefaultFontSize;
    Color color_;
    TextAlignment alignment_ = TextAlignment::Left;
    bool traced_ = false;
};

}  // namespace tp
