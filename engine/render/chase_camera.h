// ChaseCamera: keeps its object, the gameplay camera, behind and above the active object
// tagged "Player", easing after it and looking at it, so the view follows whichever wolf is
// being played.
//
// Scene fields (registered type "ChaseCamera"):
//   distance    metres behind the target along its heading, default 7
//   height      metres above the target's feet, default 3.5
//   lookHeight  metres above the target's feet that the camera looks at, default 1
//   followRate  per second, how fast the position closes on where it should be, default 5
//   turnRate    per second, how fast the view's heading follows the target's, default 0: the
//               view keeps the heading it had when it snapped into place (the level's start
//               direction), so "forward" on the stick means the same way all through a level
// Acts in lateUpdate on scaled time (a paused game holds the view). On the first frame with a
// target, and after a jump of more than 30 m (a revive, a level start), it snaps into place.
// Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace tp {

template <class T>
class TypeBuilder;

class ChaseCamera : public Component {
  public:
    static void describe(TypeBuilder<ChaseCamera>& t);
    static void registerType();

  protected:
    void lateUpdate() override;

  private:
    float distance_ = 7.0f;
    float height_ = 3.5f;
    float lookHeight_ = 1.0f;
    float followRate_ = 5.0f;
    float turnRate_ = 0.0f;

    bool placed_ = false;
    float yaw_ = 0;  // degrees, the eased heading
};

}  // namespace tp
