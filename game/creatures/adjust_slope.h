// Tilts a body so that its up direction follows the slope of the ground beneath it. Every
// frame a ray is cast straight down (world down) from the body's position + originOffset, up
// to maxRayDist metres, against the colliders of the layer named "Default" only. On a hit, with
// q = (the rotation turning the body's up onto the hit normal) * (the body's rotation), the
// new rotation takes q's x, z and w and the current rotation's y, scaled to unit length. The
// result is applied at once, without smoothing; it is close to, but not exactly, the tilt
// composed with the current heading. Nothing hit: the rotation is left alone. Ground within a
// tenth of a degree of the body's up counts as flat and leaves the rotation exactly as it was.
//
// Scene fields (registered type "adjustSlope"):
//   originOffset  [x, y, z] metres in world axes, from the body's position to the ray's start,
//                 default [0, 0, 0]
//   maxRayDist    metres, the ray's length, default 100
// Cost: one ray cast per frame. When another component sets the body's rotation in the same
// frame, the one that runs later wins that frame. Main thread only.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflection.h"

// The engine numbers collision layers 0 to 31 and keeps no names for them; the game names the
// one layer it asks for by name. "Default" is layer 0, the layer of every object the scene data
// gives no layer. Any other name answers -1 (no layer).
int layerNumber(std::string_view name);

class adjustSlope : public tp::Component {
  public:
    tp::Vec3 originOffset{0.0f, 0.0f, 0.0f};
    float maxRayDist = 100.0f;

    static void describe(tp::TypeBuilder<adjustSlope>& t);

    // The alignment of a rotation to a ground normal described above, for any rotation.
    static tp::Quat alignedRotation(const tp::Quat& rotation, const tp::Vec3& normal);

  protected:
    void update() override;
};
