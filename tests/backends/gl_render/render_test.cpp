// The renderer drawing scenes loaded from data into an offscreen framebuffer, read back and
// looked at pixel by pixel.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "backends/gl_render/scene_renderer.h"
#include "backends/gl_render/shape_meshes.h"
#include "engine/ui/camera.h"
#include "tests/backends/gl_render/render_fixture.h"
#include "tests/engine/physics/case_name.h"

namespace tp::render_test {
namespace {

TEST_F(RenderTest, MeadowShowsSkyAboveAndGroundBelow) {
    load("meadow.json");
    const Image image = render();
    // Image::at() indexes without a bounds check, so a short read-back has to stop the test here.
    ASSERT_EQ(image.bytes().size(), static_cast<std::size_t>(kWidth * kHeight * 4));

    // Top row first: the camera looks slightly down, so the sky fills the top and the grass
    // the bottom.
    const Rgba sky = image.at(kWidth / 2, 2);
    const Rgba ground = image.at(kWidth / 2, kHeight - 3);
    EXPECT_GT(sky.b, sky.r) << sky;
    EXPECT_GT(ground.g, ground.b) << ground;
    EXPECT_GT(ground.g, ground.r) << ground;

    // Every second pixel both ways gives 160 x 120 = 19200 samples; the set keeps each colour once
    // and leaves alpha out.
    std::set<std::tuple<int, int, int>> colours;
    for (int y = 0; y < kHeight; y += 2)
        for (int x = 0; x < kWidth; x += 2) {
            const Rgba p = image.at(x, y);
            colours.insert({p.r, p.g, p.b});
        }
    EXPECT_GT(colours.size(), 100u) << "the picture should be shaded, not a few flat colours";

    const RenderStats& stats = renderer_->lastStats();
    EXPECT_GT(stats.drawCalls, 0);
}

TEST_F(RenderTest, RedBoxAppearsWhereTheCameraProjectsIt) {
    load("meadow.json");
    SceneObject* box = object("/RedBox");
    ASSERT_NE(box, nullptr);
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vec3 centre = camera->worldToScreenPoint(box->position());
    ASSERT_GT(centre.z, 0);

    const Image withBox = render();
    // The centre and the corners of a 12-pixel square round it, so the box has to cover an area
    // there and not one lucky pixel.
    for (const Vec2 offset : {Vec2(0, 0), Vec2(-6, -6), Vec2(6, 6), Vec2(-6, 6), Vec2(6, -6)}) {
        const Rgba p = withBox.atScreen(centre + Vec3(offset, 0));
        EXPECT_TRUE(reddish(p)) << "at " << offset.x << ", " << offset.y << ": " << p;
    }
    // Well away from the box's projection there is no red.
    EXPECT_FALSE(reddish(withBox.atScreen(centre + Vec3(60, 0, 0))));

    // The same pixel with the box hidden: the red must go, which ties it to the box and not to the
    // scenery.
    box->setActive(false);
    const Image without = render();
    EXPECT_FALSE(reddish(without.atScreen(centre))) << without.atScreen(centre);
}

// One camera direction and what it should show. The drawn and culled counts add up to five in both
// rows, because turning the camera only moves instances from one count to the other.
struct CullCase {
    const char* what;
    float cameraYaw;  // degrees
    int drawn;
    int culled;
    const char* visibleBox;
    bool (*boxColour)(const Rgba&);
};

// RenderTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class Culling : public RenderTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(Culling, OnlyWhatIsInViewIsDrawn) {
    const CullCase& c = GetParam();
    load("meadow.json");
    SceneObject* eye = object("/Eye");
    ASSERT_NE(eye, nullptr);
    // Has to come before render() and before the projection below, since both depend on where the
    // camera faces.
    eye->setEulerAngles({10, c.cameraYaw, 0});

    const Image image = render();
    const RenderStats& stats = renderer_->lastStats();
    EXPECT_EQ(stats.instancesDrawn, c.drawn) << c.what;
    EXPECT_EQ(stats.instancesCulled, c.culled) << c.what;

    SceneObject* box = object(c.visibleBox);
    ASSERT_NE(box, nullptr);
    const Vec3 at = Camera::main()->worldToScreenPoint(box->position());
    // A point behind the camera has no meaningful pixel, so the depth is checked before the colour
    // is looked up.
    ASSERT_GT(at.z, 0) << c.what;
    EXPECT_TRUE(c.boxColour(image.atScreen(at))) << c.what << ": " << image.atScreen(at);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Culling,
    ::testing::Values(
        // Ahead: the red box, the trees and the boulder; the blue box is 8 m behind.
        CullCase{"looking ahead", 0, 4, 1, "/RedBox", reddish},
        // Turned round: only the blue box is in view.
        CullCase{"turned round", 180, 1, 4, "/BlueBoxBehind", bluish}),
    physics_test::CaseName{});

TEST_F(RenderTest, SunShadowFallsOnTheGroundOnlyFromCasters) {
    load("shadow_stage.json");
    SceneObject* caster = object("/Caster");
    SceneObject* nonCaster = object("/NonCaster");
    ASSERT_NE(caster, nullptr);
    ASSERT_NE(nonCaster, nullptr);
    // Where each box's centre throws its shadow on the flat ground at y = 0, down the sun's
    // direction.
    const Vec3 towardSun = glm::normalize(SceneLook{}.towardSun);
    // Steps from the box's centre away from the sun until y is 0. With a centre at y = 2 and
    // towardSun.y = 0.8 the step is 2 / 0.8 = 2.5, and 2 - 0.8 * 2.5 = 0. It needs a sun above the
    // horizon, since towardSun.y is the divisor.
    const auto shadowOf = [&](const SceneObject& box) {
        const Vec3 p = box.position();
        return Camera::main()->worldToScreenPoint(p - towardSun * (p.y / towardSun.y));
    };
    const Vec3 casterShadow = shadowOf(*caster);
    const Vec3 nonCasterShadow = shadowOf(*nonCaster);

    const Image withBoxes = render();
    caster->setActive(false);
    nonCaster->setActive(false);
    const Image bare = render();

    const auto brightness = [](const Rgba& p) { return p.r + p.g + p.b; };
    // The shadowed pixel must lose more than three tenths of its brightness: a bare sum of 300
    // allows at most 209, as 300 * 7 / 10 = 210 and the comparison is strict.
    EXPECT_LT(brightness(withBoxes.atScreen(casterShadow)),
              brightness(bare.atScreen(casterShadow)) * 7 / 10)
        << withBoxes.atScreen(casterShadow) << " vs " << bare.atScreen(casterShadow);
    // Exact equality, so this point must also lie clear of the caster's shadow and of both boxes
    // in the picture.
    EXPECT_EQ(withBoxes.atScreen(nonCasterShadow), bare.atScreen(nonCasterShadow));
}

TEST_F(RenderTest, WaterIsSeeThroughAndTinted) {
    load("pond.json");
    SceneObject* box = object("/SunkenBox");
    SceneObject* pond = object("/Pond");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(pond, nullptr);
    const Vec3 at = Camera::main()->worldToScreenPoint(box->position() + Vec3(0, 0.3f, 0));
    ASSERT_GT(at.z, 0);

    const Rgba throughWater = render().atScreen(at);
    box->setActive(false);
    const Rgba waterOnly = render().atScreen(at);
    // The box must be back before the pond is hidden, or the third picture would show neither.
    box->setActive(true);
    pond->setActive(false);
    const Rgba boxOnly = render().atScreen(at);

    // The box shows through the water, and the water tints it.
    EXPECT_TRUE(reddish(boxOnly)) << boxOnly;
    // More red than water alone means the box comes through; more blue and less red than the bare
    // box means the water tints it. The margin of 15 keeps a tiny difference from passing.
    EXPECT_GT(throughWater.r, waterOnly.r + 15) << throughWater << " vs " << waterOnly;
    EXPECT_GT(throughWater.b, boxOnly.b + 15) << throughWater << " vs " << boxOnly;
    EXPECT_LT(throughWater.r, boxOnly.r) << throughWater << " vs " << boxOnly;
}

class EveryShape : public RenderTest, public ::testing::WithParamInterface<MeshShape> {};

TEST_P(EveryShape, DrawsSomething) {
    load("shape_stage.json");
    SceneObject* subject = object("/Subject");
    ASSERT_NE(subject, nullptr);
    subject->getComponent<MeshRenderer>()->setShape(GetParam());

    const Image drawn = render();
    EXPECT_EQ(renderer_->lastStats().instancesDrawn, 1);
    subject->setActive(false);
    const Image empty = render();
    EXPECT_EQ(renderer_->lastStats().instancesDrawn, 0);
    EXPECT_GT(drawn.countDifferent(empty), 300) << meshShapeName(GetParam());
}

// The shapes come from kAllMeshShapes, so one added there is tested without a change here.
// GoogleTest needs unique case names made of letters, digits and underscores, so meshShapeName has
// to return such names.
INSTANTIATE_TEST_SUITE_P(Table, EveryShape, ::testing::ValuesIn(kAllMeshShapes),
                         [](const ::testing::TestParamInfo<MeshShape>& info) {
                             return std::string(meshShapeName(info.param));
                         });

TEST_F(RenderTest, ChangingTheActiveTerrainRedrawsTheGround) {
    load("two_grounds.json");
    SceneObject* plateau = object("/Plateau");
    ASSERT_NE(plateau, nullptr);

    const Image lowland = render();
    plateau->setActive(true);
    const Image hills = render();
    // A tenth of the frame is 7680 pixels, so a change in a small corner is not enough.
    EXPECT_GT(hills.countDifferent(lowland), kWidth * kHeight / 10);
    plateau->setActive(false);
    const Image lowlandAgain = render();
    // Not one pixel may differ: ground left over from the plateau would show up here.
    EXPECT_EQ(lowlandAgain.countDifferent(lowland), 0);
}

TEST_F(RenderTest, WithoutACameraTheFrameIsPlainSky) {
    load("no_camera.json");
    const Image image = render();
    // The top-left pixel is the reference for 46 x 35 = 1610 samples; ASSERT_EQ stops at the first
    // one that differs.
    const Rgba first = image.at(0, 0);
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 7)
            ASSERT_EQ(image.at(x, y), first) << x << ", " << y;
    EXPECT_GT(first.b, first.r);
    const RenderStats& stats = renderer_->lastStats();
    EXPECT_EQ(stats.drawCalls, 0);
    EXPECT_EQ(stats.instancesDrawn, 0);
}

TEST_F(ContextTest, FramebufferHasTheAskedSize) {
    EXPECT_EQ(context_->width(), kWidth);
    EXPECT_EQ(context_->height(), kHeight);
    // A second context at once, then the first made current again: both share one EGL display.
    auto other = OffscreenContext::create(16, 8);
    ASSERT_NE(other, nullptr) << log_.text();
    other.reset();
    // GL calls go to the thread's current context, so the first one has to be current again before
    // the renderer creates its objects.
    context_->makeCurrent();
    // Being a local, the renderer is destroyed before TearDown resets the context.
    auto renderer = GlRenderer::create(TP_CONTENT_DIR);
    ASSERT_NE(renderer, nullptr) << log_.text();
    EXPECT_EQ(renderer->readPixels(kWidth, kHeight).size(),
              static_cast<std::size_t>(kWidth * kHeight * 4));
}

}  // namespace
}  // namespace tp::render_test
