/*
 * Checks that widgets keep their values usable, whether these come from code or from a scene, and
 * that canvases are drawn and hidden correctly. Tables feed the setters of Image and Slider with
 * values inside and outside their range. The scene tests tell two kinds of bad data apart: an
 * unknown word rejects the whole scene, while an unusable number is replaced and logged. Traced
 * label changes are counted with a TraceRecorder, and the canvas test switches components in a
 * loaded world and asks again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/trace.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "tests/engine/ui/ui_scene.h"
#include "tests/support/log_capture.h"

namespace tp {
namespace {

using ui_test::loadScene;

// Every ordered comparison with NaN is false, so a clamp made of plain comparisons would let it
// through; that is why the tables give it cases of their own.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct FillCase {
    float set;
    float expected;
};

class ImageFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(ImageFill, ClampsToZeroToOne) {
    World world;
    auto* image = world.createObject("Ring")->addComponent<Image>();
    image->setFillAmount(GetParam().set);
    EXPECT_EQ(image->fillAmount(), GetParam().expected) << "set " << GetParam().set;
}

// NaN has no nearest end of the range and is expected to become 0, an empty image, while infinity
// clamps to 1 like any other value that is too large.
INSTANTIATE_TEST_SUITE_P(Table, ImageFill,
                         ::testing::Values(FillCase{0.25f, 0.25f}, FillCase{0, 0}, FillCase{1, 1},
                                           FillCase{-0.5f, 0}, FillCase{1.5f, 1}, FillCase{kInf, 1},
                                           FillCase{kNaN, 0}));

struct SliderCase {
    const char* what;
    void (*act)(Slider&);  // on a slider of 0..1 holding 0
    // Expected state after act. The range is compared in every case, so a setValue() that widened
    // the range instead of clamping would fail.
    float value, minValue, maxValue;
};

class SliderRange : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderRange, KeepsTheValueInItsRange) {
    const SliderCase& c = GetParam();
    World world;
    auto* slider = world.createObject("Progress")->addComponent<Slider>();
    c.act(*slider);
    EXPECT_EQ(slider->value(), c.value) << c.what;
    EXPECT_EQ(slider->minValue(), c.minValue) << c.what;
    EXPECT_EQ(slider->maxValue(), c.maxValue) << c.what;
}

// The rule behind the table is minValue <= value <= maxValue after each setter. The limit set last
// wins: a minimum of 5 on 0..1 lifts the maximum to 5 and the value from 0 to 5, and a maximum of
// -2 drags the minimum and the value down to -2.
INSTANTIATE_TEST_SUITE_P(
    Table, SliderRange,
    ::testing::Values(SliderCase{"inside", [](Slider& s) { s.setValue(0.4f); }, 0.4f, 0, 1},
                      SliderCase{"above the maximum", [](Slider& s) { s.setValue(3); }, 1, 0, 1},
                      SliderCase{"below the minimum", [](Slider& s) { s.setValue(-3); }, 0, 0, 1},
                      SliderCase{"not a number", [](Slider& s) { s.setValue(kNaN); }, 0, 0, 1},
                      SliderCase{"wider range, then a value in it",
                                 [](Slider& s) {
                                     // The maximum has to be raised first; on the initial range of
                                     // 0..1, a value of 45 would be clamped to 1.
                                     s.setMaxValue(90);
                                     s.setValue(45);
                                 },
                                 45, 0, 90},
                      SliderCase{"lowering the maximum pulls the value down",
                                 [](Slider& s) {
                                     s.setMaxValue(90);
                                     s.setValue(45);
                                     s.setMaxValue(30);
                                 },
                                 30, 0, 30},
                      SliderCase{"a minimum above the maximum moves the maximum along",
                                 [](Slider& s) { s.setMinValue(5); }, 5, 5, 5},
                      SliderCase{"a maximum below the minimum moves the minimum along",
                                 [](Slider& s) { s.setMaxValue(-2); }, -2, -2, -2}));

TEST(Slider, NormalizedValueIsZeroForAnEmptyRange) {
    World world;
    auto* slider = world.createObject("Progress")->addComponent<Slider>();
    slider->setMaxValue(4);
    slider->setValue(1);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
    // The minimum is already 0, so the range shrinks to nothing and the value is pulled to 0.
    // Plain division would then be 0 / 0, which is NaN, but 0 is expected.
    slider->setMaxValue(0);
    EXPECT_EQ(slider->normalizedValue(), 0);
}

// Clock sets every field the test reads, while Hint gives only its text and so shows the defaults,
// among them that a label isn't traced.
constexpr const char* kLabels = R"({"objects": [{"name": "Canvas",
  "components": [{"type": "Canvas"}], "children": [
    {"name": "Clock", "components": [{"type": "Label", "fields": {
      "text": "0:00", "traced": true, "alignment": "center", "fontSize": 32,
      "color": [1, 0.5, 0]}}]},
    {"name": "Hint", "components": [{"type": "Label", "fields": {"text": "Run"}}]}]}]})";

TEST(Label, ReadsSceneFieldsAndTracesOnlyChangesOfTracedLabels) {
    World world;
    ASSERT_EQ(loadScene(world, kLabels), "");
    auto* clock = world.findByPath("/Canvas/Clock")->getComponent<Label>();
    auto* hint = world.findByPath("/Canvas/Hint")->getComponent<Label>();
    EXPECT_EQ(clock->text(), "0:00");
    EXPECT_EQ(clock->alignment(), TextAlignment::Center);
    EXPECT_EQ(clock->fontSize(), 32);
    // The scene gives three numbers for the colour, and alpha is filled in as 1.
    EXPECT_EQ(clock->color(), (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(hint->alignment(), TextAlignment::Left);
    EXPECT_EQ(hint->fontSize(), Label::kDefaultFontSize);

    // Created after the load, so the events counted below come from the setText() calls.
    TraceRecorder recorder;
    clock->setText("0:01");
    clock->setText("0:01");  // unchanged: nothing new to report
    clock->setText("0:02");
    hint->setText("Jump");  // not traced
    const auto events = recorder.named("label_text");
    // Four calls leave two events, because the repeated text and the untraced label add none.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].text("path"), "/Canvas/Clock");
    EXPECT_EQ(events[0].text("text"), "0:01");
    EXPECT_EQ(events[1].text("text"), "0:02");
    EXPECT_EQ(hint->text(), "Jump");
}

struct BadWordCase {
    const char* component;
    const char* fields;
    // The complete message is compared, so rewording it in the loader means changing it here as
    // well.
    const char* error;
};

class UiSceneWords : public ::testing::TestWithParam<BadWordCase> {};

TEST_P(UiSceneWords, AnUnknownWordFailsTheLoad) {
    World world;
    // The fields text is inserted as it is and must be a whole JSON object, braces included.
    const std::string scene =
        std::string(R"({"objects": [{"name": "W", "components": [{"type": ")") +
        GetParam().component + R"(", "fields": )" + GetParam().fields + "}]}]}";
    EXPECT_EQ(loadScene(world, scene), GetParam().error);
    // A failed load must not leave objects behind, not even the one that held the bad field.
    EXPECT_EQ(world.objectCount(), 0u);
}

// The second case has the wrong type rather than a wrong word. It gets the same kind of message,
// with the number shown unquoted.
INSTANTIATE_TEST_SUITE_P(
    Table, UiSceneWords,
    ::testing::Values(
        BadWordCase{"Label", R"({"alignment": "centre"})",
                    "ui_test.json: /objects/0/components/0/fields/alignment: expected \"left\", "
                    "\"center\" or \"right\", got \"centre\""},
        BadWordCase{"Image", R"({"fillMethod": 1})",
                    "ui_test.json: /objects/0/components/0/fields/fillMethod: expected \"none\", "
                    "\"horizontal\" or \"radial\", got 1"}));

// Values the loader accepts as numbers but the widgets cannot use are logged once each when the
// widget awakes and replaced by safe ones.
TEST(UiSceneData, OutOfRangeValuesAreLoggedAndMadeSafe) {
    // Has to start before the load, since that is when the widgets awake and log.
    auto warnings = test::LogCapture::only(LogLevel::Warning);
    World world;
    ASSERT_EQ(loadScene(world, R"({"objects": [{"name": "W", "components": [
      {"type": "Label", "fields": {"fontSize": 0}},
      {"type": "Image", "fields": {"fillAmount": 1.5, "fillMethod": "radial"}},
      {"type": "Slider", "fields": {"value": 7, "maxValue": 5}},
      {"type": "Camera", "fields": {"fieldOfView": 180, "nearClip": 2, "farClip": 1}}]}]})"),
              "");
    SceneObject* w = world.findByPath("/W");
    EXPECT_EQ(w->getComponent<Label>()->fontSize(), Label::kDefaultFontSize);
    EXPECT_EQ(w->getComponent<Image>()->fillAmount(), 1);
    // Correcting the fill amount must leave the valid field beside it alone.
    EXPECT_EQ(w->getComponent<Image>()->fillMethod(), FillMethod::Radial);
    // Clamped to the scene's own maximum of 5, not to the default one of 1.
    EXPECT_EQ(w->getComponent<Slider>()->value(), 5);
    // Half of 180 degrees is 90, whose tangent is not finite, so no projection can be built from
    // it.
    EXPECT_EQ(w->getComponent<Camera>()->fieldOfView(), Camera::kDefaultFieldOfView);
    // Each clip distance could be used alone, but near 2 lies beyond far 1, so both return to
    // their defaults together.
    EXPECT_EQ(w->getComponent<Camera>()->nearClip(), Camera::kDefaultNearClip);
    EXPECT_EQ(w->getComponent<Camera>()->farClip(), Camera::kDefaultFarClip);
    // One each for Label, Image and Slider, and two for Camera: the field of view and the pair of
    // clip distances.
    EXPECT_EQ(warnings.lines().size(), 5u);
    for (const std::string& line : warnings.lines())
        EXPECT_NE(line.find("/W"), std::string::npos) << line;
}

// The canvases are listed in a different order than they are drawn, so that the list order can't
// pass for the sorted one. Popup is a canvas nested in another, NativeAd starts switched off, and
// Loose has no canvas above it.
constexpr const char* kCanvases = R"({"objects": [
  {"name": "Minimap", "components": [{"type": "Canvas", "fields": {"sortOrder": 2}}]},
  {"name": "Controls", "components": [{"type": "Canvas"}], "children": [
    {"name": "Joystick", "components": [{"type": "Image"}]},
    {"name": "Popup", "components": [{"type": "Canvas", "fields": {"sortOrder": 5}}]}]},
  {"name": "NativeAd", "components": [{"type": "Canvas", "enabled": false,
                                       "fields": {"sortOrder": 1}}]},
  {"name": "Loose", "components": [{"type": "Image"}]}]})";

TEST(Canvas, DrawOrderAndVisibilityFollowEnabledCanvases) {
    World world;
    ASSERT_EQ(loadScene(world, kCanvases), "");
    auto names = [&world] {
        std::vector<std::string> out;
        for (const Canvas* c : Canvas::drawOrder(world))
            out.push_back(c->object().name());
        return out;
    };
    // Controls gives no sortOrder and comes before 2 and 5. NativeAd would sort between Controls
    // and Minimap but is disabled.
    EXPECT_EQ(names(), (std::vector<std::string>{"Controls", "Minimap", "Popup"}));
    SceneObject* joystick = world.findByPath("/Controls/Joystick");
    EXPECT_TRUE(Canvas::isVisible(*joystick));
    EXPECT_FALSE(Canvas::isVisible(*world.findByPath("/Loose")));  // on no canvas

    // The game hides the controls and shows the ad by switching the canvases.
    world.findByPath("/Controls")->getComponent<Canvas>()->setEnabled(false);
    world.findByPath("/NativeAd")->getComponent<Canvas>()->setEnabled(true);
    // Popup goes as well, although its own Canvas is still enabled, because the canvas above it is
    // off. NativeAd with 1 comes before Minimap with 2.
    EXPECT_EQ(names(), (std::vector<std::string>{"NativeAd", "Minimap"}));
    EXPECT_FALSE(Canvas::isVisible(*joystick));
    // Belonging to a canvas and being visible are separate: of() still returns the disabled
    // canvas, so a null check on it doesn't tell whether something is shown.
    EXPECT_EQ(Canvas::of(*joystick), world.findByPath("/Controls")->getComponent<Canvas>());
}

}  // namespace
}  // namespace tp
