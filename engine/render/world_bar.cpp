/*
 * Resizes and shifts the fill's mesh from the Slider on the same object, leaving its y and z
 * alone.
 */
#include "engine/render/world_bar.h"

#include <algorithm>

#include "engine/reflection.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/ui/slider.h"

namespace tp {

void WorldBar::describe(TypeBuilder<WorldBar>& t) {
    t.field("fill", &WorldBar::fill_).field("width", &WorldBar::width_);
}

void WorldBar::registerType() {
    types().add<WorldBar>("WorldBar");
}

void WorldBar::lateUpdate() {
    const Slider* slider = getComponent<Slider>();
    MeshRenderer* fill = fill_.get();
    if (slider == nullptr || fill == nullptr) return;
    const float full = std::max(0.0f, width_);
    const float length = full * std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
    Vec3 size = fill->size();
    Vec3 offset = fill->offset();
    // Width 2 at a quarter full gives length 0.5 and offset.x (0.5 - 2) * 0.5 = -0.75, so a
    // centred unit shape covers -1 to -0.5.
    size.x = length;
    // The left end stays at -full / 2 whatever the length.
    offset.x = (length - full) * 0.5f;
    fill->setSize(size);
    fill->setOffset(offset);
}

}  // namespace tp
