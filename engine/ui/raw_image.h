// RawImage: a whole texture drawn stretched over its RectTransform's rectangle, tinted (the
// minimap's render texture, the native ad's picture).
//
// Scene fields (registered type "RawImage"):
//   texture  text, the texture's name ("" draws a plain rectangle of the colour)
//   color    [r, g, b] or [r, g, b, a], default white: multiplies the texture
// Main thread only.
#pragma once

#include <string>
#include <utility>

#include "engine/component.h"
#include "engine/math.h"

namespace tp {

template <class T>
class TypeBuilder;

class RawImage : public Component {
  public:
    static void describe(TypeBuilder<RawImage>& t);

    const std::string& texture() const { return texture_; }
    void setTexture(std::string texture) { texture_ = std::move(texture); }
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }

  private:
    std::string texture_;
    Color color_;
};

}  // namespace tp
