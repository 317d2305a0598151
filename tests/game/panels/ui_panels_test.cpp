/*
 * Checks the sliding panels and the menu panels that buttons open and close. Panels supplies a
 * fixed 800 by 600 screen and a world; a test either builds one sliding panel in code or loads the
 * menu fixture and clicks its buttons by path. Activation places a panel one screen away at once,
 * and the frames stepped afterwards bring it in, so the checks look both before and after
 * stepping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/screen.h"
#include "engine/world.h"
#include "game/front_end/ui_manager.h"
#include "game/front_end/ui_slide_in.h"
#include "game/register_game_types.h"
#include "tests/support/scene_loading.h"

namespace tp {
namespace {

constexpr double kStep = 1.0 / 60;

struct Panels {
    // The screen comes before the scope built on it, and the world comes last so that it is
    // destroyed while both still exist.
    FixedScreen screen{800, 600};
    ScreenScope scope{screen};
    World world;

    Panels() {
        registerUiTypes();
        registerGameTypes();
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i)
            world.step(kStep);
    }
    void loadFixture() {
        ASSERT_EQ(test::loadSceneFile(world,
                                      std::filesystem::path(TP_TEST_FIXTURES) / "menu_panels.json"),
                  "");
    }
    // Gives null for a path that is not in the scene, so click() needs a path that exists and
    // carries a Button.
    SceneObject* at(const char* path) const { return world.findByPath(path); }
    bool click(const char* path) const { return at(path)->getComponent<Button>()->click(); }
    // A panel at rest at (40, -30), built inactive so its settings are in place when it wakes.
    RectTransform* slidePanel(SlideType type, float smooth) {
        // The panel is handed back inactive; the caller switches it on, and that activation is
        // what moves it off its resting place.
        SceneObject* panel = world.createObject("Panel");
        panel->setActive(false);
        auto* rect = panel->addComponent<RectTransform>();
        rect->setAnchoredPosition({40, -30});
        auto* slide = panel->addComponent<UISlideIn>();
        slide->slideType = type;
        slide->smooth = smooth;
        return rect;
    }
};

TEST(SlideIn, ComesInFromEachEdgeOneFractionAFrame) {
    struct Case {
        const char* what;
        SlideType type;
        float smooth;
        bool frozen;
        Vec2 offset;     // where activation puts it, from the resting position
        float perFrame;  // the fraction of the remaining distance left after each frame
    };
    // The eased share of the way covered in a frame, 3s^2 - 2s^3 with s = 0.2: 0.12 - 0.016 =
    // 0.104, which leaves 0.896 of the distance.
    const float k = 3 * 0.2f * 0.2f - 2 * 0.2f * 0.2f * 0.2f;  // 0.104
    // Smooth is held to 0..1 before the curve is applied: 4 acts as 1 and arrives in one frame, -1
    // acts as 0 and stays out. An unknown edge gives no offset, so that panel simply stays at
    // rest.
    const Case cases[] = {
        {"bottom", SlideType::FromBottom, 0.2f, false, {0, -600}, 1 - k},
        {"top", SlideType::FromTop, 0.2f, false, {0, 600}, 1 - k},
        {"left", SlideType::FromLeft, 0.2f, false, {-800, 0}, 1 - k},
        {"right", SlideType::FromRight, 0.2f, false, {800, 0}, 1 - k},
        {"frozen game still slides", SlideType::FromRight, 0.2f, true, {800, 0}, 1 - k},
        {"no edge", static_cast<SlideType>(7), 0.2f, false, {0, 0}, 1},
        {"smooth 0 never comes in", SlideType::FromLeft, 0, false, {-800, 0}, 1},
        {"below 0 is 0", SlideType::FromLeft, -1, false, {-800, 0}, 1},
        {"smooth 1 jumps in", SlideType::FromBottom, 1, false, {0, -600}, 0},
        {"above 1 is 1", SlideType::FromBottom, 4, false, {0, -600}, 0},
    };
    const Vec2 rest{40, -30};
    for (const Case& c : cases) {
        Panels p;
        if (c.frozen) p.world.setTimeScale(0);
        RectTransform* rect = p.slidePanel(c.type, c.smooth);
        rect->object().setActive(true);
        // Checked before any frame is stepped, because the offset is applied by the activation
        // itself.
        EXPECT_EQ(rect->anchoredPosition(), rest + c.offset) << c.what;
        Vec2 remaining = c.offset;
        for (int frame = 1; frame <= 3; ++frame) {
            // From the bottom the first frame takes the offset from -600 to -537.6. The frozen
            // case expects the same share, so the slide counts frames and not scaled time.
            p.run(1);
            remaining *= c.perFrame;
            EXPECT_NEAR(rect->anchoredPosition().x, rest.x + remaining.x, 0.01f) << c.what;
            EXPECT_NEAR(rect->anchoredPosition().y, rest.y + remaining.y, 0.01f) << c.what;
        }
        p.run(120);
        const Vec2 left = rect->anchoredPosition() - rest;
        if (c.perFrame < 1) {
            EXPECT_LT(glm::length(left), 0.5f) << c.what << ": reaches its place";
        } else {
            // An exact comparison, since a share of 0 must not let even a rounding error move the
            // panel.
            EXPECT_EQ(left, c.offset) << c.what << ": never moves";
        }
    }
}

TEST(SlideIn, EachActivationStartsOneScreenBeyondWhereItWas) {
    Panels p;
    RectTransform* rect = p.slidePanel(SlideType::FromLeft, 0.2f);
    SceneObject& panel = rect->object();
    panel.setActive(true);
    // Five frames leave 0.896^5, about 0.577, of the 800, so the panel stands near x = -422, still
    // on its way in.
    p.run(5);
    const float reached = rect->anchoredPosition().x;
    ASSERT_GT(reached, 40 - 800);
    ASSERT_LT(reached, 40);
    panel.setActive(false);
    p.run(3);  // switched off, it stays where it had got to
    EXPECT_EQ(rect->anchoredPosition().x, reached);
    panel.setActive(true);
    // The offset is added to the place it had reached and not to its resting place: about -422 -
    // 800 = -1222, where a fresh start would give -760.
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, reached - 800);
    EXPECT_EQ(rect->anchoredPosition().y, -30);
}

TEST(SlideIn, SceneDataSlideAndAReplayButton) {
    Panels p;
    p.loadFixture();
    auto* rect = p.at("/Canvas/Slide")->getComponent<RectTransform>();
    EXPECT_EQ(rect->anchoredPosition(), Vec2(40, -30 + 600));  // "FromTop" as written
    p.run(200);
    EXPECT_NEAR(rect->anchoredPosition().y, -30, 0.5f);
    EXPECT_TRUE(p.click("/Canvas/Replay"));
    // The tolerance is needed because the panel had come to within a fraction of its place, and
    // the replay starts from there.
    EXPECT_NEAR(rect->anchoredPosition().y, -30 + 600, 0.5f);
    p.screen.resize(1000, 300);  // the screen is read at each opening
    EXPECT_TRUE(p.click("/Canvas/Replay"));
    // No frame runs between the two clicks, so the offsets add up: 600 from the first screen
    // height and 300 from the resized one.
    EXPECT_NEAR(rect->anchoredPosition().y, -30 + 900, 0.5f);
}

TEST(SlideIn, APanelWithoutARectangleIsLeftAlone) {
    Panels p;
    SceneObject* panel = p.world.createObject("Bare");
    // Added to an active object, so the component meets the missing rectangle at once, again in
    // the three frames, and once more when it is switched off and on.
    panel->addComponent<UISlideIn>()->smooth = 0.5f;
    p.run(3);
    panel->setActive(false);
    panel->setActive(true);
    EXPECT_EQ(panel->getComponent<UISlideIn>()->startingPosition, Vec2(0, 0));
}

TEST(MenuPanel, StartsHiddenAndFollowsItsButtons) {
    Panels p;
    p.loadFixture();
    SceneObject* menu = p.at("/Canvas/Menu");
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_FALSE(p.at("/Canvas/Loading")->activeSelf());
    p.click("/Canvas/Show");
    EXPECT_TRUE(menu->activeSelf());
    // Show is not a toggle: a second press leaves the open panel open.
    p.click("/Canvas/Show");
    EXPECT_TRUE(menu->activeSelf());
    p.click("/Canvas/Hide");
    EXPECT_FALSE(menu->activeSelf());
    p.world.destroy(menu);
    // One frame lets the destruction finish. The menu pointer is not used after this, and the last
    // check looks the path up again.
    p.run(1);
    p.click("/Canvas/Show");  // the panel is gone: nothing to show, nothing breaks
    p.click("/Canvas/Hide");
    EXPECT_EQ(p.at("/Canvas/Menu"), nullptr);
}

TEST(MenuPanel, OnlyALoadingPanelSetsTimeRunningFirst) {
    struct Case {
        const char* button;
        const char* panel;
        float scaleAfter;
    };
    for (Case c :
         {Case{"/Canvas/Play", "/Canvas/Loading", 1}, Case{"/Canvas/Show", "/Canvas/Menu", 0}}) {
        Panels p;
        p.loadFixture();
        // Starts from 0 so that the two buttons can be told apart: Play has to bring the scale
        // back to 1, while Show has to leave it as it was.
        p.world.setTimeScale(0);  // a frozen screen, as on the pause dialog
        // No frame is stepped, so the panel and the time scale both have to change within the
        // click.
        EXPECT_TRUE(p.click(c.button));
        EXPECT_TRUE(p.at(c.panel)->activeSelf()) << c.button;
        EXPECT_EQ(p.world.time().timeScale, c.scaleAfter) << c.button;
    }
}

}  // namespace
}  // namespace tp
