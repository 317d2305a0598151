// What the render tests share: a real OpenGL 3.3 core context offscreen through EGL (the test
// is skipped, with EGL's own reason, on a machine that has none), a screen of the same size so
// the camera's world-to-screen matches the pictures, scenes loaded from the fixtures folder
// through the real scene loader, and helpers to look at the read-back pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/gl_render/gl_renderer.h"
#include "backends/gl_render/offscreen_context.h"
#include "engine/physics/register_physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/screen.h"
#include "engine/world.h"
#include "tests/support/log_capture.h"
#include "tests/support/scene_loading.h"

namespace tp::render_test {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// Red clearly above green and blue: a red surface, lit or in shade.
inline bool reddish(const Rgba& p) {
    return p.r >= 50 && p.g * 3 <= p.r && p.b * 3 <= p.r;
}
inline bool bluish(const Rgba& p) {
    return p.b >= 50 && p.r * 3 <= p.b && p.g * 3 <= p.b;
}

// RGBA8 pixels, top row first, as GlRenderer::readPixels returns them.
class Image {
  public:
    Image() = default;
    explicit Image(std::vector<std::uint8_t> pixels) : pixels_(std::move(pixels)) {}
    const std::vector<std::uint8_t>& bytes() const { return pixels_; }

    // Column x, row y from the top.
    Rgba at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
    }
    // A point from Camera::worldToScreenPoint: pixels from the bottom-left corner, y up.
    Rgba atScreen(const Vec3& screen) const {
        return at(static_cast<int>(screen.x), kHeight - 1 - static_cast<int>(screen.y));
    }
    int countDifferent(const Image& other) const {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                count += at(x, y) == other.at(x, y) ? 0 : 1;
        return count;
    }

  private:
    std::vector<std::uint8_t> pixels_;
};

// A current offscreen context, or a skipped test saying why there is none.
class ContextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        context_ = OffscreenContext::create(kWidth, kHeight);
        if (!context_)
            GTEST_SKIP() << "no offscreen OpenGL 3.3 core context here:\n" << log_.text();
    }
    void TearDown() override { context_.reset(); }

    // Every log line, for the skip and failure messages.
    test::LogCapture log_{LogLevel::Debug};
    std::unique_ptr<OffscreenContext> context_;
};

// The renderer over a world loaded from a fixture scene.
class RenderTest : public ContextTest {
  protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped()) return;
        renderer_ = GlRenderer::create(TP_CONTENT_DIR);
        ASSERT_NE(renderer_, nullptr) << log_.text();
    }
    void TearDown() override {
        renderer_.reset();  // its GL objects go while the context is still there
        ContextTest::TearDown();
    }

    // Loads fixtures/<name> into the world; fails the test with the loader's error.
    void load(const std::string& name) {
        registerUiTypes();
        registerPhysicsTypes();
        MeshRenderer::registerType();
        ASSERT_EQ(test::loadSceneFile(world_, std::string(TP_TEST_FIXTURES) + "/" + name), "");
    }

    // The object at a path of the loaded scene, or nullptr.
    SceneObject* object(const char* path) const { return world_.findByPath(path); }

    Image render() {
        renderer_->render(world_, kWidth, kHeight);
        return Image(renderer_->readPixels(kWidth, kHeight));
    }

    FixedScreen screen_{kWidth, kHeight};
    ScreenScope screenScope_{screen_};
    World world_;
    std::unique_ptr<GlRenderer> renderer_;
};

}  // namespace tp::render_test
