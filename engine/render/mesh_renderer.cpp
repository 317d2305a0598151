/*
 * Ties MeshRenderer to scene data and works out where its shape stands in the world. One table of
 * words serves both directions: the field codec reads "shape" through it and meshShapeName
 * searches it by value. The matrix is worked out anew from the object at each call, so no copy
 * here can go stale.
 */
#include "engine/render/mesh_renderer.h"

#include <array>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/reflection.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/ui/named_value_codec.h"

namespace tp {

namespace {

// A shape without a row here cannot be read from a scene, and meshShapeName calls it "box".
constexpr std::array<NamedValue<MeshShape>, 9> kShapeNames{{
    {"box", MeshShape::Box},
    {"sphere", MeshShape::Sphere},
    {"capsule", MeshShape::Capsule},
    {"cylinder", MeshShape::Cylinder},
    {"cone", MeshShape::Cone},
    {"pine", MeshShape::Pine},
    {"broadleaf", MeshShape::Broadleaf},
    {"rock", MeshShape::Rock},
    {"water", MeshShape::Water},
}};

// Scale of the whole chain of parents, so a model scaled at its root scales every part.
Vec3 worldScale(const SceneObject& object) {
    // Multiplied axis by axis, leaving out any turn between parents: (1, 2, 1) under a root scaled
    // by 3 gives (3, 6, 3).
    Vec3 scale = object.localScale();
    for (const SceneObject* p = object.parent(); p != nullptr; p = p->parent())
        scale *= p->localScale();
    return scale;
}

}  // namespace

template <>
struct FieldCodec<MeshShape> {
    static constexpr const char* expected =
        "\"box\", \"sphere\", \"capsule\", \"cylinder\", \"cone\", \"pine\", \"broadleaf\", "
        "\"rock\" or \"water\"";
    static Result<void> read(MeshShape& out, const nlohmann::json& v, const LoadScope& s) {
        return readNamedValue<MeshShape>(out, v, s, kShapeNames, expected);
    }
    static void copy(MeshShape& d, const MeshShape& s, const RefRemap&) { d = s; }
};

std::string_view meshShapeName(MeshShape shape) {
    for (const NamedValue<MeshShape>& n : kShapeNames)
        if (n.value == shape) return n.name;
    return "box";
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.field("shape", &MeshRenderer::shape_)
        .field("color", &MeshRenderer::color_)
        .field("size", &MeshRenderer::size_)
        .field("offset", &MeshRenderer::offset_)
        .field("castShadows", &MeshRenderer::castShadows_);
}

void MeshRenderer::registerType() {
    types().add<MeshRenderer>("MeshRenderer");
}

Mat4 MeshRenderer::modelMatrix() const {
    const SceneObject& o = object();
    const Vec3 scale = worldScale(o);
    // The factor added last acts first, so the object's scale stretches offset but size does not:
    // with size 2, offset 1 and scale 3 along x, the point 0.5 becomes 1, then 2, then 6, before
    // the turn and the move.
    Mat4 m = glm::translate(Mat4(1.0f), o.position()) * glm::mat4_cast(o.rotation());
    m = glm::scale(m, scale);
    m = glm::translate(m, offset_);
    return glm::scale(m, size_);
}

}  // namespace tp
