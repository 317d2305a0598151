#include "engine/render/cut_scene_shot.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/physics/physics_queries.h"
#include "engine/reflection.h"
#include "engine/render/chase_camera.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/ui/camera.h"
#include "engine/world.h"

namespace tp {

namespace {

constexpr float kFlat = 1e-4f;

// Heading of a level direction in degrees about +y, 0 along +z.
float yawOf(const Vec3& direction) {
    return glm::degrees(std::atan2(direction.x, direction.z));
}

// The highest ground of the active terrain at the spot and a metre around it, so a camera at
// the foot of a steep slope keeps clear of it too; nothing when no terrain is active.
std::optional<float> groundAround(const Vec3& spot) {
    constexpr float kAround = 1.0f;
    const float offsets[][2] = {{0, 0}, {kAround, 0}, {-kAround, 0}, {0, kAround}, {0, -kAround}};
    std::optional<float> highest;
    for (const auto& d : offsets) {
        const std::optional<float> h = terrainHeightAt(spot.x + d[0], spot.z + d[1]);
        if (h && (!highest || *h > *highest)) highest = h;
    }
    return highest;
}

}  // namespace

void CutSceneShot::describe(TypeBuilder<CutSceneShot>& t) {
    t.field("focus", &CutSceneShot::focus_)
        .field("radius", &CutSceneShot::radius_)
        .field("height", &CutSceneShot::height_)
        .field("sweepDegrees", &CutSceneShot::sweepDegrees_)
        .field("seconds", &CutSceneShot::seconds_);
}

void CutSceneShot::registerType() {
    types().add<CutSceneShot>("CutSceneShot");
}

SceneObject* CutSceneShot::focusObject() const {
    if (SceneObject* focus = focus_.get()) return focus;
    return world().findWithTag("Player");
}

void CutSceneShot::awake() {
    const std::string who = "cut scene shot " + object().path() + ": ";
    if (!(radius_ >= kMinRadius)) {
        logWarning(who + "radius " + std::to_string(radius_) + " m is below " +
                   std::to_string(kMinRadius) + "; using " + std::to_string(kMinRadius));
        radius_ = kMinRadius;
    }
    if (!(seconds_ > 0)) {
        logWarning(who + "seconds " + std::to_string(seconds_) + " is not above 0; using " +
                   std::to_string(kDefaultSeconds));
        seconds_ = kDefaultSeconds;
    }
}

void CutSceneShot::onEnable() {
    disabledChase_ = {};
    tookCamera_ = false;
    placed_ = false;
    elapsed_ = 0;
    takeCamera();
}

void CutSceneShot::takeCamera() {
    Camera* camera = Camera::main();
    if (camera == nullptr) return;
    tookCamera_ = true;
    auto* chase = camera->object().getComponent<ChaseCamera>();
    if (chase != nullptr && chase->enabled()) {
        chase->setEnabled(false);
        disabledChase_ = chase;
    }
}

void CutSceneShot::lateUpdate() {
    // The main camera may come into being after the shot began.
    if (!tookCamera_) takeCamera();
    Camera* camera = Camera::main();
    SceneObject* target = focusObject();
    if (camera == nullptr || target == nullptr) return;
    SceneObject& eye = camera->object();
    const Vec3 focus = target->position();
    if (!placed_) {
        // Start on the camera's side of the focus; right above it, on the side it looks away
        // from; looking straight down as well, along +z.
        Vec3 side = eye.position() - focus;
        side.y = 0;
        if (glm::length(side) <= kFlat) {
            side = -eye.forward();
            side.y = 0;
        }
        startYaw_ = glm::length(side) > kFlat ? yawOf(side) : 0.0f;
        placed_ = true;
    } else {
        elapsed_ += world().time().deltaTime;
    }
    const double turned = std::fmod(sweepDegrees_ * elapsed_ / seconds_, 360.0);
    const float yaw = glm::radians(startYaw_ + static_cast<float>(turned));
    Vec3 position = focus + Vec3{std::sin(yaw) * radius_, height_, std::cos(yaw) * radius_};
    if (const std::optional<float> ground = groundAround(position))
        position.y = std::max(position.y, *ground + kGroundClearance);
    eye.setPosition(position);
    // At least radius_ across, so the direction is defined and never straight up or down.
    eye.setRotation(glm::quatLookAtLH(glm::normalize(focus - position), kUp));
}

void CutSceneShot::onDisable() {
    if (ChaseCamera* chase = disabledChase_.get()) chase->setEnabled(true);
    disabledChase_ = {};
}

}  // namespace tp
