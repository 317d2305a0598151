// MeshRenderer: what an object looks like. Every visible thing of a level that is not the
// terrain is one or more of these: the parts of an animal's low-poly model (body, head, legs,
// tail on child objects, so clips move them), a tree, a rock, a water surface. The renderer
// draws each as a unit shape scaled by size, placed at offset in the object's own axes, in the
// object's world transform; equal shapes are drawn together, so thousands of trees are cheap.
//
// Scene fields (registered type "MeshRenderer"):
//   shape        one of "box", "sphere", "capsule", "cylinder", "cone" (unit shapes one metre
//                across and tall, centred on the origin), "pine", "broadleaf" (a tree standing
//                on its origin, one metre tall), "rock" (a lumpy boulder one metre across) or
//                "water" (a flat surface one metre square at the origin, drawn see-through)
//   color        [r, g, b] or [r, g, b, a], default light grey
//   size         [x, y, z] metres, the scale of the unit shape, default [1, 1, 1]
//   offset       [x, y, z] metres, where the shape's origin sits in the object's own axes
//   castShadows  true or false, default true (water never casts)
// Drawn while the component is enabled and its object active in the hierarchy. Holds no GPU
// state: the renderer keeps its own. Main thread only.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/math.h"

namespace tp {

template <class T>
class TypeBuilder;

enum class MeshShape { Box, Sphere, Capsule, Cylinder, Cone, Pine, Broadleaf, Rock, Water };

// The scene-data word for a shape ("box", "pine").
std::string_view meshShapeName(MeshShape shape);

class MeshRenderer : public Component {
  public:
    static void describe(TypeBuilder<MeshRenderer>& t);
    static void registerType();

    MeshShape shape() const { return shape_; }
    void setShape(MeshShape shape) { shape_ = shape; }
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& size) { size_ = size; }
    const Vec3& offset() const { return offset_; }
    void setOffset(const Vec3& offset) { offset_ = offset; }
    bool castShadows() const { return castShadows_ && shape_ != MeshShape::Water; }

    // The shape's model matrix: the object's world transform, then offset, then size.
    Mat4 modelMatrix() const;

  private:
    MeshShape shape_ = MeshShape::Box;
    Color color_{0.8f, 0.8f, 0.8f, 1.0f};
    Vec3 size_{1.0f, 1.0f, 1.0f};
    Vec3 offset_{0.0f, 0.0f, 0.0f};
    bool castShadows_ = true;
};

}  // namespace tp
