// Makes an object, in practice a camera, trail a target: it keeps `distance` behind the target
// on the target's heading, eases its height and heading towards the target's, and always looks
// at the target. It acts after every frame's updates (lateUpdate), so it sees where the target
// moved this frame.
//
// Each step, with a target:
//   1. the first step detaches the object from its parent, keeping its world position (t);
//   2. heading (yaw, degrees about the vertical) eases from the object's to the target's the
//      short way round, by rotationDamping * deltaTime clamped to 0..1; height eases from the
//      object's to the target's height + `height` linearly, by heightDamping * deltaTime
//      clamped to 0..1 (deltaTime is the scaled frame time, so a frozen game holds still and a
//      slow frame eases at most all the way, never beyond);
//   3. the object goes to the target's position moved back by `distance` along the eased
//      heading, at the eased height, and turns to look at the target with world up as up.
// When the target sits at the object itself the look has no direction and the rotation is
// kept; when it is straight above or below, the object keeps its heading and pitches to it.
// Without a target (none set, or destroyed) the object neither moves nor is detached.
// Units: world units and degrees. Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

class SmoothFollow : public tp::Component {
  public:
    // Scene settings.
    tp::ObjectRef target;
    // Horizontal distance behind the target.
    float distance = 10;
    // Height above the target.
    float height = 5;
    // Easing rates, per second, of the height and of the heading.
    float heightDamping = 2;
    float rotationDamping = 3;
    // Detach from the parent on the first step with a target; cleared then.
    bool t = true;

    static void describe(tp::TypeBuilder<SmoothFollow>& t);

  protected:
    void lateUpdate() override;
};
