#include "engine/ui/camera.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/ui/screen.h"

namespace tp {

namespace {

// Every Camera alive, so Camera::main() needs no world. Components are made and destroyed on
// the main thread only, which is what keeps this plain list safe.
std::vector<Camera*>& registry() {
    static std::vector<Camera*> all;
    return all;
}

// Depth closer to the camera plane than this is treated as this far, so a point level with the
// camera projects far off screen instead of dividing by zero.
constexpr float kMinProjectedDepth = 1e-6f;

bool validClip(float nearClip, float farClip) {
    return nearClip > 0 && farClip > nearClip;
}

}  // namespace

Camera::Camera() {
    registryIndex_ = registry().size();
    registry().push_back(this);
}

Camera::~Camera() {
    std::vector<Camera*>& all = registry();
    Camera* last = all.back();
    all[registryIndex_] = last;
    last->registryIndex_ = registryIndex_;
    all.pop_back();
}

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView_)
        .field("nearClip", &Camera::nearClip_)
        .field("farClip", &Camera::farClip_);
}

Camera* Camera::main() {
    // The registry is kept in no particular order (removal swaps the last entry in), so the
    // choice goes by object creation order, which the scene file fixes.
    Camera* best = nullptr;
    for (Camera* camera : registry()) {
        if (!camera->isActiveAndEnabled() || !camera->object().compareTag(kMainCameraTag)) continue;
        if (best == nullptr || camera->object().id() < best->object().id()) best = camera;
    }
    return best;
}

void Camera::awake() {
    if (!(fieldOfView_ > 0 && fieldOfView_ < 180)) {
        logWarning("camera " + object().path() + ": field of view " + std::to_string(fieldOfView_) +
                   " degrees is outside (0, 180); using " + std::to_string(kDefaultFieldOfView));
        fieldOfView_ = kDefaultFieldOfView;
    }
    if (!validClip(nearClip_, farClip_)) {
        logWarning("camera " + object().path() + ": clip planes " + std::to_string(nearClip_) +
                   " to " + std::to_string(farClip_) + " are not 0 < near < far; using defaults");
        nearClip_ = kDefaultNearClip;
        farClip_ = kDefaultFarClip;
    }
}

void Camera::setFieldOfView(float degrees) {
    fieldOfView_ = std::isnan(degrees) ? kDefaultFieldOfView : std::clamp(degrees, 1.0f, 179.0f);
}

void Camera::setClipPlanes(float nearClip, float farClip) {
    if (!validClip(nearClip, farClip)) {
        logWarning("camera " + object().path() + ": ignored clip planes " +
                   std::to_string(nearClip) + " to " + std::to_string(farClip));
        return;
    }
    nearClip_ = nearClip;
    farClip_ = farClip;
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Vec3 Camera::worldToScreenPoint(const Vec3& worldPoint) const {
    // Into the camera's frame: x right, y up, z forward, in metres (the inverse rotation, so a
    // scaled camera object does not stretch the view).
    const Vec3 local = glm::conjugate(object().rotation()) * (worldPoint - object().position());
    float depth = local.z;
    if (std::abs(depth) < kMinProjectedDepth)
        depth = std::signbit(depth) ? -kMinProjectedDepth : kMinProjectedDepth;
    const float tanHalf = std::tan(glm::radians(fieldOfView_) / 2);
    const float ndcX = local.x / (depth * tanHalf * aspect());
    const float ndcY = local.y / (depth * tanHalf);
    const Vec2 size = Screen::size();
    return {(ndcX + 1) / 2 * size.x, (ndcY + 1) / 2 * size.y, local.z};
}

}  // namespace tp
