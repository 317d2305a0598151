/*
 * Renders the scene's depth as seen from the sun into a texture that shaders can compare against.
 * The constructor makes the texture and framebuffer once; after that each shadow pass needs fit()
 * to aim the matrix, then beginPass() to bind and clear, then the caller's draws with that same
 * matrix. The surfaces that look the map up must use the matrix it was drawn with, or shadows land
 * in the wrong place.
 */
#include "backends/gl_render/shadow_map.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/log.h"

namespace tp {

ShadowMap::ShadowMap(int size) : size_(std::clamp(size, 256, 8192)) {
    glGenTextures(1, &depthTexture_);
    glBindTexture(GL_TEXTURE_2D, depthTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size_, size_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // With the compare mode set below, linear filtering blends the results of the depth
    // comparisons, not the depths, which gives soft edges from one lookup.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Outside the map everything counts as lit: the border is the far plane.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    // The caller's framebuffer is remembered so that building a map does not redirect its drawing.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture_, 0);
    // There is no colour attachment, so colour drawing and reading are switched off.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    valid_ = status == GL_FRAMEBUFFER_COMPLETE;
    if (!valid_)
        logWarning("renderer: the shadow map framebuffer is incomplete (status " +
                   std::to_string(status) + "); drawing without shadows");
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

ShadowMap::~ShadowMap() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &depthTexture_);
}

void ShadowMap::fit(const Vec3& focus, float radius, const Vec3& towardLight, float depthReach) {
    // lookAt() needs an up vector that is not parallel to the view, so a sun almost overhead takes
    // the x axis.
    const Vec3 up = std::abs(towardLight.y) > 0.99f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    // The view is aimed from the world origin so that moving the focus only shifts the map; the
    // shift is then rounded to whole texels.
    const Mat4 view = glm::lookAt(towardLight, Vec3(0.0f), up);
    // A radius of 60 over 2048 texels gives about 0.059 metres a texel.
    texelMetres_ = 2.0f * radius / static_cast<float>(size_);
    Vec3 centre = Vec3(view * Vec4(focus, 1.0f));
    centre.x = std::floor(centre.x / texelMetres_) * texelMetres_;
    centre.y = std::floor(centre.y / texelMetres_) * texelMetres_;
    // In view space the camera looks down -z: the focus lies at depth -centre.z.
    const float nearPlane = -centre.z - depthReach;
    // The near plane may be negative, which an orthographic projection allows: a focus at the
    // origin has depth 1, so a reach of 100 spans -99..101.
    const float farPlane = -centre.z + depthReach;
    const Mat4 projection = glm::ortho(centre.x - radius, centre.x + radius, centre.y - radius,
                                       centre.y + radius, nearPlane, farPlane);
    lightViewProjection_ = projection * view;
}

// glClear() obeys the depth mask, so depth writes must be on when this is called.
void ShadowMap::beginPass() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size_, size_);
    glClear(GL_DEPTH_BUFFER_BIT);
}

}  // namespace tp
