// Who looks at the poses the clip players write onto an animal's parts. The parts of a model
// are seen only through their meshes, so a pose nobody can see need not be written every frame:
// the clips still advance and fire their events on time (attacks open, sounds start), only the
// writing of the parts waits until somebody may look.
//
//   ByDistance  the default: a pose within kNearViewDistance of the main camera is written every
//               frame, one out to kFarViewDistance every second frame, any farther every fourth
//               (spread over frames by object); with no main camera, every frame
//   Nobody      a headless run with no picture taken: no pose is written
// A clip player whose parts carry anything but meshes (a collider on a paw, a child a script
// reads) writes every frame whatever the setting: gameplay reads those parts. Main thread only.
#pragma once

#include <cstdint>

namespace tp {

class SceneObject;

enum class PoseViewing { ByDistance, Nobody };

inline constexpr float kNearViewDistance = 40;
inline constexpr float kFarViewDistance = 100;

void setPoseViewing(PoseViewing viewing);
PoseViewing poseViewing();

// Whether the pose of the animated object is to be written this frame.
bool poseSeenThisFrame(const SceneObject& owner);

// Sets a viewing for a scope and puts the previous one back at its end.
class PoseViewingScope {
  public:
    explicit PoseViewingScope(PoseViewing viewing) : previous_(poseViewing()) {
        setPoseViewing(viewing);
    }
    ~PoseViewingScope() { setPoseViewing(previous_); }
    PoseViewingScope(const PoseViewingScope&) = delete;
    PoseViewingScope& operator=(const PoseViewingScope&) = delete;

  private:
    PoseViewing previous_;
};

}  // namespace tp
