#include "engine/animation/pose_viewing.h"

#include "engine/scene_object.h"
#include "engine/ui/camera.h"
#include "engine/world.h"

namespace tp {

namespace {

PoseViewing& viewing() {
    static PoseViewing current = PoseViewing::ByDistance;
    return current;
}

// The main camera's position, looked up once per frame of a world: every clip player of the
// frame asks, and finding the main camera is a look over every camera.
struct Eye {
    std::uint64_t world = 0;
    std::int64_t frame = -1;
    bool present = false;
    Vec3 position{0.0f};
};

const Eye& eyeOf(const World& world) {
    static Eye eye;
    const std::int64_t frame = world.time().frameCount;
    if (eye.world != world.serial() || eye.frame != frame) {
        eye.world = world.serial();
        eye.frame = frame;
        const Camera* camera = Camera::main();
        eye.present = camera != nullptr;
        if (camera != nullptr) eye.position = camera->object().position();
    }
    return eye;
}

}  // namespace

void setPoseViewing(PoseViewing v) {
    viewing() = v;
}

PoseViewing poseViewing() {
    return viewing();
}

bool poseSeenThisFrame(const SceneObject& owner) {
    if (viewing() == PoseViewing::Nobody) return false;
    const Eye& eye = eyeOf(owner.world());
    if (!eye.present) return true;
    const Vec3 d = owner.position() - eye.position;
    const float distance2 = glm::dot(d, d);
    if (distance2 <= kNearViewDistance * kNearViewDistance) return true;
    const std::uint64_t every = distance2 <= kFarViewDistance * kFarViewDistance ? 2 : 4;
    return (static_cast<std::uint64_t>(owner.world().time().frameCount) + owner.id()) % every == 0;
}

}  // namespace tp
