// OffscreenContext: an OpenGL 3.3 core context that needs no display, for headless screenshots,
// render tests and benchmarks. It is made through EGL on Mesa's surfaceless platform (falling
// back to the default EGL display with a pbuffer) and renders into a width x height framebuffer
// object (RGBA8 colour, 24-bit depth, 8-bit stencil) that stays bound as both draw and read
// framebuffer.
//
// The context is current on the creating thread from create() on. GL objects made in it must be
// freed before it is destroyed; destroying it leaves no context current. Several contexts may
// live at once. The EGL display, once initialised, stays so until the process ends (it is
// shared by every context, and starting it again reloads the driver). Main thread only.
#pragma once

#include <memory>

namespace tp {

class OffscreenContext {
  public:
    // EGL surfaceless (falls back to a pbuffer) with a width x height framebuffer object bound;
    // nullptr with a logged reason when EGL or GL 3.3 core is unavailable. Sizes are clamped to
    // 1..8192 pixels.
    static std::unique_ptr<OffscreenContext> create(int width, int height);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Makes this context current on the calling thread and binds its framebuffer object.
    void makeCurrent();

  private:
    struct Egl;
    OffscreenContext(int width, int height);
    bool createFramebuffer();

    int width_;
    int height_;
    std::unique_ptr<Egl> egl_;
    unsigned int framebuffer_ = 0;
    unsigned int colorBuffer_ = 0;
    unsigned int depthBuffer_ = 0;
};

}  // namespace tp
