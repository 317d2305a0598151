// CutSceneShot: a short camera shot. While it is active and enabled it takes the main camera
// (Camera::main(), the one tagged "MainCamera") from its ChaseCamera and swings it slowly
// around a focus point, looking at it; when it stops, the ChaseCamera gets the camera back and
// eases after the player from wherever the shot left it.
//
// Scene fields (registered type "CutSceneShot"):
//   focus         object path of what the shot looks at, default none; when empty or destroyed
//                 the shot looks at the active object tagged "Player" (no such object: the
//                 camera is left where it is)
//   radius        metres from the focus, measured level, default 9; below 0.5 it is 0.5
//   height        metres above the focus, default 4 (any value; see the ground below)
//   sweepDegrees  degrees the camera turns around the focus in `seconds`, default 60; it keeps
//                 turning at that rate for as long as the shot lasts; positive turns the way
//                 headings grow (from +z towards +x), negative the other way, 0 holds still
//   seconds       scaled seconds of that sweep, default 4; 0 or less is 4
// Values outside their ranges are logged when the shot awakes and replaced as above.
//
// On enable it disables the ChaseCamera on the main camera's object (when it has an enabled
// one) and re-enables that same ChaseCamera on disable. The orbit starts on the side of the
// focus where the camera is at that moment, so the shot begins where the chase view was; a
// camera right above the focus starts on the side it looks away from (on +z when it looks
// straight down). Each lateUpdate, on scaled time (a paused game holds the shot), the camera
// goes to its point on the orbit and looks at the focus; where the active terrain within a
// metre of that point comes closer than 2 m below it, the camera rises to 2 m above that
// ground, so a shot never looks out from inside a hill. Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object_ref.h"

namespace tp {

template <class T>
class TypeBuilder;
class ChaseCamera;

class CutSceneShot : public Component {
  public:
    static constexpr float kDefaultRadius = 9;
    static constexpr float kMinRadius = 0.5f;
    static constexpr float kDefaultHeight = 4;
    static constexpr float kDefaultSweepDegrees = 60;
    static constexpr float kDefaultSeconds = 4;
    // Metres the camera keeps above the ground.
    static constexpr float kGroundClearance = 2;

    static void describe(TypeBuilder<CutSceneShot>& t);
    static void registerType();

    // What the shot looks at now: the focus while it is alive, else the active object tagged
    // "Player", else nullptr.
    SceneObject* focusObject() const;
    float radius() const { return radius_; }
    float height() const { return height_; }
    float sweepDegrees() const { return sweepDegrees_; }
    float seconds() const { return seconds_; }

  protected:
    void awake() override;
    void onEnable() override;
    void lateUpdate() override;
    void onDisable() override;

  private:
    void takeCamera();

    ObjectRef focus_;
    float radius_ = kDefaultRadius;
    float height_ = kDefaultHeight;
    float sweepDegrees_ = kDefaultSweepDegrees;
    float seconds_ = kDefaultSeconds;

    ComponentRef<ChaseCamera> disabledChase_;  // the ChaseCamera this shot switched off
    bool tookCamera_ = false;                  // looked for the main camera since enabled
    bool placed_ = false;                      // the orbit's start is chosen
    float startYaw_ = 0;                       // degrees about +y, 0 along +z
    double elapsed_ = 0;                       // scaled seconds since the first placement
};

}  // namespace tp
