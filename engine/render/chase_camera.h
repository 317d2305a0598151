// ChaseCamera: keeps its object, the gameplay camera, behind and above the active object
// tagged "Player", easing after it and looking at it, so the view follows whichever wolf is
// being played. The player can orbit it around the wolf and zoom it; it never looks out from
// inside the ground, a tree or a rock.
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
//
// Orbit and zoom come from the world's InputState: look (degrees this frame) and lookStick
// (kStickDegreesPerSecond at full deflection), both scaled by the settings' sensitivity, y
// flipped when inverted. The orbit turns about the wolf (yaw freely, pitch within kMinPitch..
// kMaxPitch degrees of the resting view) and zoom scales the boom within kMinZoom..kMaxZoom.
// With recentring on, once the wolf runs (over kRecentreSpeed m/s) and nothing has turned the
// view for kRecentreDelay seconds, the orbit eases back to the resting view behind the wolf.
//
// Clearance: a bundle of rays (a centre ray and four at kProbeRadius around it, standing in for
// a sphere) goes from the wolf's look point to the wanted camera position; the boom is cut to
// the nearest solid hit less kProbeRadius at once, and grows back at kEaseOutRate m/s when the
// way clears. Animals (objects with a CharacterMover) do not cut the boom: one between the
// wolf and the camera lifts the camera instead, so it looks over it rather than into its fur.
// The camera also stays kGroundClearance above the terrain under it. Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace tp {

template <class T>
class TypeBuilder;

// The player's camera settings; the game fills them from its saved settings.
struct CameraSettings {
    bool recentre = true;     // ease back behind the wolf while it runs
    bool invertY = false;     // up on the mouse or stick tilts the view down
    float sensitivity = 1.0;  // multiplies every orbit input, 0.1..3
};

class ChaseCamera : public Component {
  public:
    static constexpr float kMinPitch = -25;  // degrees from the resting view, down
    static constexpr float kMaxPitch = 40;   // up
    static constexpr float kMinZoom = 0.5f;
    static constexpr float kMaxZoom = 1.6f;
    static constexpr float kZoomStep = 0.1f;  // share of the boom per wheel step
    static constexpr float kStickDegreesPerSecond = 150;
    static constexpr float kRecentreDelay = 1.0f;
    static constexpr float kRecentreSpeed = 2.0f;
    static constexpr float kRecentreRate = 2.0f;  // per second
    static constexpr float kProbeRadius = 0.4f;
    static constexpr float kNearLimit = 0.15f;   // least metres between camera and a collider
    static constexpr float kMinBoom = 0.6f;      // closer than this, the camera looks from above
    static constexpr float kEaseOutRate = 3.0f;  // metres per second
    static constexpr float kGroundClearance = 0.5f;
    static constexpr float kAnimalLift = 2.5f;  // metres the camera rises over an animal

    static void describe(TypeBuilder<ChaseCamera>& t);
    static void registerType();

    static void setSettings(const CameraSettings& settings);
    static const CameraSettings& settings();

    float orbitYaw() const { return orbitYaw_; }
    float orbitPitch() const { return pitch_; }
    float zoom() const { return zoom_; }
    // Metres from the look point to the camera last frame.
    float boom() const { return boom_; }

  protected:
    void lateUpdate() override;

  private:
    float distance_ = 7.0f;
    float height_ = 3.5f;
    float lookHeight_ = 1.0f;
    float followRate_ = 5.0f;
    float turnRate_ = 0.0f;

    bool placed_ = false;
    float yaw_ = 0;    // degrees, the eased heading
    Vec3 feet_{0.0f};  // the eased target position the view is built on
    Vec3 lastTarget_{0.0f};
    Vec3 lastSet_{0.0f};  // where this component put the camera last
    float orbitYaw_ = 0;  // degrees added to the heading by the player
    float pitch_ = 0;     // degrees added to the resting elevation
    float zoom_ = 1;
    float boom_ = -1;       // metres, after clearance; below 0 until first placed
    float lastWanted_ = 0;  // metres, the boom wanted last frame
    float lift_ = 0;        // metres, the eased rise over animals
    float idle_ = 0;        // seconds since the player last turned the view
};

}  // namespace tp
