/*
 * Checks which scene object a screen point hits, how a click reaches an object's clickables, and
 * how a button is looked up by name. The table cases share one body that sets the cover and the
 * controls, asks pointerTarget about the point and compares names. The other tests use the same
 * menu fixture and read the probe's recorded clicks or the returned button.
 */
#include "backends/sdl_input/pointer_target.h"

#include <gtest/gtest.h>

#include "engine/input/on_screen_button.h"
#include "engine/ui/button.h"
#include "tests/backends/sdl_input/input_scene.h"

namespace tp {
namespace {

using input_test::InputScene;

// A null object becomes "none", so a table row can expect a miss as plain text.
std::string nameOf(const SceneObject* o) {
    return o != nullptr ? o->name() : "none";
}

struct HitCase {
    const char* what;
    Vec2 point;  // screen pixels, y up, on a 1280 x 720 screen
    bool cover;
    bool controls;
    // The topmost object hit, while clickable is the one that takes the click: over Play's icon
    // they are "Icon" and "Play".
    const char* element;
    const char* clickable;
    bool action;
};

class PointerHits : public InputScene, public ::testing::WithParamInterface<HitCase> {};

TEST_P(PointerHits, FindWhatIsDrawnOnTop) {
    const HitCase& c = GetParam();
    at("/Menu/Cover").setActive(c.cover);
    // Called even with false: it loads the controls and then disables their canvas, so the last
    // row meets a disabled canvas and not an absent one.
    showControls(c.controls);
    const PointerHit hit = pointerTarget(world, c.point);
    EXPECT_EQ(nameOf(hit.element), c.element);
    EXPECT_EQ(nameOf(hit.clickable), c.clickable);
    EXPECT_EQ(hit.actionButton != nullptr, c.action);
}

INSTANTIATE_TEST_SUITE_P(
    Scene, PointerHits,
    ::testing::Values(
        HitCase{"icon passes to its button", {640, 360}, false, false, "Icon", "Play", false},
        HitCase{"button edge", {740, 410}, false, false, "Play", "Play", false},
        HitCase{"just outside", {741, 360}, false, false, "none", "none", false},
        HitCase{"button without image", {640, 160}, false, false, "Options", "Options", false},
        HitCase{"labels let the pointer through", {640, 610}, false, false, "none", "none", false},
        HitCase{"panel background blocks", {640, 360}, true, false, "Cover", "none", false},
        HitCase{"action button", {1140, 110}, false, true, "Attack", "Attack", true},
        HitCase{"higher canvas over the panel", {1140, 610}, true, true, "Pause", "Pause", false},
        HitCase{"disabled canvas is not there", {1140, 110}, false, false, "none", "none", false}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "button edge" becomes
        // "button_edge".
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(InputScene, ClickAllReachesEveryClickableOfTheObject) {
    EXPECT_TRUE(clickAll(at("/Menu/Play")));
    EXPECT_EQ(hits(), (std::vector<int>{1}));
    at("/Menu/Play").getComponent<Button>()->setInteractable(false);
    EXPECT_FALSE(clickAll(at("/Menu/Play")));
    EXPECT_FALSE(clickAll(at("/Menu/Title")));
}

TEST_F(InputScene, VisibleButtonsAreFoundByName) {
    // The controls are not loaded yet, so there is no Pause to find.
    EXPECT_EQ(findVisibleButton(world, "Pause"), nullptr);
    showControls(true);
    Button* pause = findVisibleButton(world, "Pause");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->object().path(), "/Controls/Pause");
    pause->setInteractable(false);
    EXPECT_EQ(findVisibleButton(world, "Pause"), nullptr);
    EXPECT_EQ(findVisibleButton(world, "Missing"), nullptr);
}

}  // namespace
}  // namespace tp
