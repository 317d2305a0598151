/*
 * Sets up a headless OpenGL context through EGL and gives it a framebuffer object to draw into.
 * create() goes through display, API, configuration, context, optional pbuffer and framebuffer in
 * that order, since each step needs the ones before it. Handles are stored in the object as soon
 * as they exist, so when a step fails, returning nullptr runs the destructor, which releases
 * whatever was made so far. makeCurrent() restores the context, framebuffer and viewport after
 * another context has been in use.
 */
#include "backends/gl_render/offscreen_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/log.h"

namespace tp {

namespace {

constexpr int kMaxSize = 8192;

// eglGetError() reports the thread's latest EGL call and then resets itself, so this must run
// right after the failing call, and once per failure.
std::string eglErrorText() {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "EGL error 0x%04X", static_cast<unsigned>(eglGetError()));
    return buffer;
}

// The surfaceless platform needs no window system at all; without it the default display is
// used, which may be an X or Wayland display when one is around.
EGLDisplay openDisplay(bool& surfaceless) {
    // Set to true only when the surfaceless display is really obtained, so the caller knows
    // whether it needs a pbuffer.
    surfaceless = false;
    // Querying with EGL_NO_DISPLAY asks for client extensions, which are known before any display
    // exists. Both are needed: one names the platform, the other provides
    // eglGetPlatformDisplayEXT.
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless") &&
        epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base")) {
        EGLDisplay display =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY) {
            surfaceless = true;
            return display;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

// Keeps the EGL types out of the header. A handle that still has its null value tells the
// destructor that create() never got that far.
struct OffscreenContext::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;  // a pbuffer only when surfaceless is unavailable
};

OffscreenContext::OffscreenContext(int width, int height)
    : width_(width), height_(height), egl_(std::make_unique<Egl>()) {}

std::unique_ptr<OffscreenContext> OffscreenContext::create(int width, int height) {
    width = std::clamp(width, 1, kMaxSize);
    height = std::clamp(height, 1, kMaxSize);
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<OffscreenContext> context(new OffscreenContext(width, height));
    // From here on, an early return destroys the half-built object, so each handle has to be
    // stored here to be released.
    Egl& egl = *context->egl_;

    bool surfaceless = false;
    EGLDisplay display = openDisplay(surfaceless);
    // egl.display is still unset here and during initialisation, so the destructor makes no EGL
    // calls if either step fails.
    if (display == EGL_NO_DISPLAY) {
        logWarning("offscreen rendering: no EGL display (" + eglErrorText() + ")");
        return nullptr;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) == EGL_FALSE) {
        logWarning("offscreen rendering: EGL did not initialise (" + eglErrorText() + ")");
        return nullptr;
    }
    // The display stays initialised for the rest of the process: Mesa hands out one display
    // per platform, so terminating it would pull resources from under any other context, and
    // initialising it again reloads the whole driver.
    egl.display = display;

    // The surfaceless platform alone is not enough: this extension is what lets a context be
    // current without a surface. Without it the same display is kept and a pbuffer is made below.
    if (surfaceless && !epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context"))
        surfaceless = false;
    // The bound API decides what kind of context eglCreateContext makes, and EGL starts out with
    // OpenGL ES, so this must come before the context is created.
    if (eglBindAPI(EGL_OPENGL_API) == EGL_FALSE) {
        logWarning("offscreen rendering: EGL offers no desktop OpenGL (" + eglErrorText() + ")");
        return nullptr;
    }

    // Pbuffer support is asked for even on the surfaceless path, so one configuration serves both
    // cases.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // The call can succeed and still match nothing, so the count is checked too. The logged code
    // is then 0x3000, EGL's value for success.
    if (eglChooseConfig(display, configAttributes, &config, 1, &configCount) == EGL_FALSE ||
        configCount < 1) {
        logWarning("offscreen rendering: no EGL configuration for desktop OpenGL with RGBA8 (" +
                   eglErrorText() + ")");
        return nullptr;
    }

    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    egl.context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (egl.context == EGL_NO_CONTEXT) {
        logWarning("offscreen rendering: no OpenGL 3.3 core context (" + eglErrorText() + ")");
        return nullptr;
    }
    // The pbuffer only gives the context a surface to be current on. Drawing goes to the
    // framebuffer object made later.
    if (!surfaceless) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        egl.surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (egl.surface == EGL_NO_SURFACE) {
            logWarning("offscreen rendering: no pbuffer surface (" + eglErrorText() + ")");
            return nullptr;
        }
    }
    // On the surfaceless path egl.surface is still EGL_NO_SURFACE, which is what the extension
    // expects. The version check and createFramebuffer() below make GL calls, so the context has
    // to be current first.
    if (eglMakeCurrent(display, egl.surface, egl.surface, egl.context) == EGL_FALSE) {
        logWarning("offscreen rendering: the context cannot be made current (" + eglErrorText() +
                   ")");
        return nullptr;
    }
    if (epoxy_gl_version() < 33) {
        logWarning("offscreen rendering: OpenGL 3.3 is needed, the context offers " +
                   std::to_string(epoxy_gl_version() / 10) + "." +
                   std::to_string(epoxy_gl_version() % 10));
        return nullptr;
    }
    if (!context->createFramebuffer()) return nullptr;
    return context;
}

// Needs the context to be current. The names go straight into members, so the destructor frees
// them even when the framebuffer turns out incomplete. On success the framebuffer stays bound for
// the caller.
bool OffscreenContext::createFramebuffer() {
    glGenRenderbuffers(1, &colorBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    // One renderbuffer holds both depth and stencil, 24 + 8 bits per pixel, so a single combined
    // attachment covers the two.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthBuffer_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logWarning("offscreen rendering: the framebuffer object is incomplete (status " +
                   std::to_string(status) + ")");
        return false;
    }
    // GL takes its first viewport from the surface the context is made current on, which may be
    // absent here or belong to the pbuffer, so it is set to the framebuffer's size explicitly.
    glViewport(0, 0, width_, height_);
    return true;
}

OffscreenContext::~OffscreenContext() {
    Egl& egl = *egl_;
    if (egl.display == EGL_NO_DISPLAY) return;
    // GL names belong to their context, so this one must be current before they are deleted;
    // otherwise the calls would hit another context's objects. If that fails, the deletes are
    // skipped.
    if (egl.context != EGL_NO_CONTEXT &&
        eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context) == EGL_TRUE) {
        if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
        if (colorBuffer_ != 0) glDeleteRenderbuffers(1, &colorBuffer_);
        if (depthBuffer_ != 0) glDeleteRenderbuffers(1, &depthBuffer_);
    }
    // EGL puts off destroying a context or surface while it is current, so both are released
    // first. The display is left initialised.
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (egl.surface != EGL_NO_SURFACE) eglDestroySurface(egl.display, egl.surface);
    if (egl.context != EGL_NO_CONTEXT) eglDestroyContext(egl.display, egl.context);
}

// The framebuffer binding and viewport are context state that rendering code may have changed, so
// both are set again along with the context.
void OffscreenContext::makeCurrent() {
    eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
}

}  // namespace tp
