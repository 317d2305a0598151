// Camera: the view the 3D scene is drawn from, a perspective camera at its object's world pose
// looking along the object's forward (+z), with the object's up (+y) at the top of the screen.
//
// Scene fields (registered type "Camera"):
//   fieldOfView  number, degrees of the vertical view, default 60; must lie in (0, 180)
//   nearClip     number, metres, default 0.3; must be above 0
//   farClip      number, metres, default 1000; must be above nearClip
// Values outside those ranges are logged when the camera awakes and replaced by the defaults.
//
// The horizontal view follows from the current screen's aspect ratio (engine/ui/screen.h).
// Main thread only.
#pragma once

#include <cstddef>

#include "engine/component.h"
#include "engine/math.h"

namespace tp {

template <class T>
class TypeBuilder;

class Camera : public Component {
  public:
    static constexpr const char* kMainCameraTag = "MainCamera";
    static constexpr float kDefaultFieldOfView = 60;
    static constexpr float kDefaultNearClip = 0.3f;
    static constexpr float kDefaultFarClip = 1000;

    Camera();
    ~Camera() override;

    static void describe(TypeBuilder<Camera>& t);

    // The active and enabled camera whose object is tagged "MainCamera", the earliest created
    // object first; nullptr when there is none. Cost: a look over every camera alive.
    static Camera* main();

    float fieldOfView() const { return fieldOfView_; }
    // Degrees, clamped to 1..179.
    void setFieldOfView(float degrees);
    float nearClip() const { return nearClip_; }
    float farClip() const { return farClip_; }
    // Metres; near must be above 0 and far above near, or the call is logged and ignored.
    void setClipPlanes(float nearClip, float farClip);
    // Width over height of the current screen.
    float aspect() const;

    // Where a world point appears: x and y in screen pixels from the bottom-left corner (y up),
    // the same frame RectTransform lays out in; z is the point's depth in metres along the
    // camera's forward. z < 0 means the point is behind the camera, where x and y are the
    // mirrored projection and must not be drawn. Points outside the view map outside
    // 0..width and 0..height. Cost: a few multiplications.
    Vec3 worldToScreenPoint(const Vec3& worldPoint) const;

  protected:
    void awake() override;

  private:
    float fieldOfView_ = kDefaultFieldOfView;
    float nearClip_ = kDefaultNearClip;
    float farClip_ = kDefaultFarClip;
    std::size_t registryIndex_ = 0;
};

}  // namespace tp
