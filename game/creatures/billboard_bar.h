// Turns its object, a bar shown in the world (an animal's health bar), to face the same way as
// the camera every frame: it looks along the camera's forward with the camera's up, so its
// world rotation equals the camera's. Without a camera it is left as it is.
//
// Scene fields (registered type "billboardBar"):
//   m_Camera  object path to a Camera, the camera to align with
// Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Camera;
}

class billboardBar : public tp::Component {
  public:
    tp::ComponentRef<tp::Camera> m_Camera;

    static void describe(tp::TypeBuilder<billboardBar>& t);

  protected:
    void update() override;
};
