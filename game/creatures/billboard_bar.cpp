#include "game/creatures/billboard_bar.h"

#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/ui/camera.h"

void billboardBar::describe(tp::TypeBuilder<billboardBar>& t) {
    t.field("m_Camera", &billboardBar::m_Camera);
}

void billboardBar::update() {
    const tp::Camera* camera = m_Camera.get();
    if (camera == nullptr) return;
    // Looking at (position + R * forward) with R * up as up gives R itself: the camera's
    // forward and up are already at right angles, so the rotation is taken as it is.
    object().setRotation(camera->object().rotation());
}
