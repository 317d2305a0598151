// ShadowMap: the sun's depth map over the square of ground around the camera. One cascade: an
// orthographic view down the sun's direction covering a circle of a given radius around a focus
// point, moved in whole texels so shadow edges do not crawl as the camera moves.
//
// Owns a depth texture (compare mode on, for sampler2DShadow with 2 x 2 filtering) and its
// framebuffer object. Needs its GL context current. Main thread only.
#pragma once

#include <epoxy/gl.h>

#include "engine/math.h"

namespace tp {

class ShadowMap {
  public:
    // size x size texels (clamped to 256..8192).
    explicit ShadowMap(int size);
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // False when the driver would not make the depth framebuffer; the renderer then draws
    // without shadows.
    bool valid() const { return valid_; }
    int size() const { return size_; }

    // Aims the map: towardLight is the unit direction to the sun, focus the middle of the
    // shadowed area, radius metres around it (> 0). Things up to depthReach metres from the
    // focus along the sun's direction, either way, cast into the map.
    void fit(const Vec3& focus, float radius, const Vec3& towardLight, float depthReach);
    // World to the map's clip space (x, y, z in -1..1 inside).
    const Mat4& lightViewProjection() const { return lightViewProjection_; }
    // World metres per texel across the map.
    float texelMetres() const { return texelMetres_; }

    // Binds the map's framebuffer, sets the viewport and clears the depth. The caller binds its
    // own framebuffer again afterwards.
    void beginPass() const;
    GLuint depthTexture() const { return depthTexture_; }

  private:
    int size_;
    bool valid_ = false;
    GLuint depthTexture_ = 0;
    GLuint framebuffer_ = 0;
    Mat4 lightViewProjection_{1.0f};
    float texelMetres_ = 1.0f;
};

}  // namespace tp
