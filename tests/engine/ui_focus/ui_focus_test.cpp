#include "engine/ui/ui_focus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "tests/engine/ui/ui_scene.h"

namespace tp {
namespace {

// The fixture: a menu of six buttons in two rows (one locked) and one inactive, two closed
// panels, a loading panel without buttons, and a pause overlay on a canvas that starts
// disabled; the level's controls come from a second file when a test makes it a level.
class UiFocusTest : public ui_test::UiSceneFileTest {
  protected:
    void SetUp() override { load(std::string(TP_TEST_FIXTURES) + "/focus_scene.json"); }

    void show(const char* path, bool shown) { at(path).setActive(shown); }
    // The level's controls (focus_controls.json, on a canvas that starts disabled) join the
    // menu: the world is a level from then on.
    void loadControls() { load(std::string(TP_TEST_FIXTURES) + "/focus_controls.json"); }
    void enableCanvas(const char* path, bool enabled) {
        at(path).getComponent<Canvas>()->setEnabled(enabled);
    }
    std::string focusedName() const {
        const Button* b = focus.focused();
        return b != nullptr ? b->object().name() : "none";
    }
    std::vector<std::string> candidateNames() const {
        std::vector<std::string> names;
        for (const Button* b : focus.candidates())
            names.push_back(b->object().name());
        return names;
    }
    std::vector<int>& hits() { return hitsAt("/Target"); }

    UiFocus focus{world};
};

using Names = std::vector<std::string>;

TEST_F(UiFocusTest, MenuReachesTheVisibleActiveInteractableButtons) {
    EXPECT_TRUE(focus.active());
    EXPECT_EQ(candidateNames(), (Names{"A", "B", "C", "D", "F"}));
    // Nothing moved yet: the first in reading order, top-left.
    EXPECT_EQ(focusedName(), "A");
}

struct MoveCase {
    const char* what;
    std::vector<FocusMove> moves;
    const char* expected;
};

class FocusMoves : public UiFocusTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(FocusMoves, GoToTheNearestButtonInTheDirection) {
    for (FocusMove m : GetParam().moves)
        EXPECT_TRUE(focus.move(m));
    EXPECT_EQ(focusedName(), GetParam().expected);
}

using M = FocusMove;
INSTANTIATE_TEST_SUITE_P(
    Menu, FocusMoves,
    ::testing::Values(
        MoveCase{"right along the row", {M::Right, M::Right}, "C"},
        MoveCase{"stays at the edge", {M::Right, M::Right, M::Right}, "C"},
        MoveCase{"nothing left of the first", {M::Left, M::Up}, "A"},
        MoveCase{"down a column", {M::Down}, "D"}, MoveCase{"back up", {M::Down, M::Up}, "A"},
        // Below B is the locked button: the two diagonal ones tie, and the first
        // drawn wins.
        MoveCase{"skips the locked button", {M::Right, M::Down}, "D"},
        MoveCase{"left past the locked button", {M::Right, M::Right, M::Down, M::Left}, "D"}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(UiFocusTest, ConfirmClicksTheFocusedButton) {
    EXPECT_TRUE(focus.confirm());
    focus.move(FocusMove::Right);
    EXPECT_TRUE(focus.confirm());
    EXPECT_EQ(hits(), (std::vector<int>{1, 2}));
}

TEST_F(UiFocusTest, TheTopmostOpenPanelWithButtonsTakesTheFocus) {
    focus.move(FocusMove::Right);
    show("/Menu/Dialog", true);
    EXPECT_EQ(candidateNames(), (Names{"Yes", "No"}));
    EXPECT_EQ(focusedName(), "Yes");
    focus.confirm();
    EXPECT_EQ(hits(), (std::vector<int>{10}));

    // A later panel of the same canvas is drawn over the earlier one.
    show("/Menu/Confirm", true);
    EXPECT_EQ(candidateNames(), (Names{"Ok"}));
    // A panel on a canvas of a higher sort order wins over both.
    enableCanvas("/Overlay", true);
    EXPECT_EQ(candidateNames(), (Names{"Resume"}));

    // Closing them hands the focus back down; the menu's own focus was lost with the panel.
    enableCanvas("/Overlay", false);
    show("/Menu/Confirm", false);
    show("/Menu/Dialog", false);
    EXPECT_EQ(focusedName(), "A");
}

TEST_F(UiFocusTest, ALevelKeepsTheKeysForTheGame) {
    loadControls();
    enableCanvas("/Controls", true);
    EXPECT_FALSE(focus.active());
    EXPECT_TRUE(focus.candidates().empty());
    EXPECT_FALSE(focus.move(FocusMove::Right));
    EXPECT_FALSE(focus.confirm());
    EXPECT_EQ(focusedButton(world), nullptr);
    EXPECT_TRUE(hits().empty());

    // A panel over the running level takes the keys; the controls' own Pause button does not
    // join it.
    show("/Menu/Dialog", true);
    EXPECT_TRUE(focus.active());
    EXPECT_EQ(candidateNames(), (Names{"Yes", "No"}));

    // The controls hidden (a component, then the whole canvas: a countdown, the pause after a
    // task): the keys stay with the game, and no button outside a panel takes the focus.
    show("/Menu/Dialog", false);
    at("/Controls/Attack").setActive(false);
    EXPECT_FALSE(focus.active());
    EXPECT_FALSE(focus.confirm());
    enableCanvas("/Controls", false);
    EXPECT_FALSE(focus.active());
    EXPECT_EQ(focusedButton(world), nullptr);
    EXPECT_TRUE(hits().empty());
    // A panel with buttons still takes them.
    show("/Menu/Dialog", true);
    EXPECT_EQ(candidateNames(), (Names{"Yes", "No"}));
}

struct LiveCase {
    const char* what;
    bool canvasEnabled;
    bool attackShown;
    const char* panel;  // a panel shown over the controls, or nullptr
    bool live;
};

class PlayerControlsLive : public UiFocusTest, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(PlayerControlsLive, OnlyWhileTheControlsShowAndNoPanelDoes) {
    const LiveCase& c = GetParam();
    loadControls();
    show("/Menu/Loading", false);
    enableCanvas("/Controls", c.canvasEnabled);
    show("/Controls/Attack", c.attackShown);
    if (c.panel != nullptr) {
        show(c.panel, true);
        if (std::string(c.panel) == "/Overlay/PausePanel") enableCanvas("/Overlay", true);
    }
    EXPECT_EQ(playerControlsLive(world), c.live);
}

INSTANTIATE_TEST_SUITE_P(
    Level, PlayerControlsLive,
    ::testing::Values(LiveCase{"in_play", true, true, nullptr, true},
                      LiveCase{"canvas_disabled", false, true, nullptr, false},
                      LiveCase{"control_hidden", true, false, nullptr, false},
                      LiveCase{"dialog_with_buttons", true, true, "/Menu/Dialog", false},
                      LiveCase{"panel_without_buttons", true, true, "/Menu/Loading", false},
                      LiveCase{"panel_on_a_higher_canvas", true, true, "/Overlay/PausePanel",
                               false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(UiFocusTest, AMenuWithoutControlsIsNeverLive) {
    show("/Menu/Loading", false);
    EXPECT_FALSE(playerControlsLive(world));
}

TEST_F(UiFocusTest, ThePointerHidesTheFocusUntilTheNextKey) {
    focus.move(FocusMove::Right);
    focus.pointerUsed();
    EXPECT_EQ(focusedName(), "none");
    EXPECT_EQ(focusedButton(world), nullptr);
    // The first key only shows the focus where it was, and a confirm then does not click.
    EXPECT_TRUE(focus.confirm());
    EXPECT_EQ(focusedName(), "B");
    EXPECT_TRUE(hits().empty());
    focus.pointerUsed();
    EXPECT_TRUE(focus.move(FocusMove::Right));
    EXPECT_EQ(focusedName(), "B");
    focus.move(FocusMove::Right);
    EXPECT_EQ(focusedName(), "C");
}

TEST_F(UiFocusTest, AFocusedButtonThatStopsBeingReachableHandsOnTheFocus) {
    focus.move(FocusMove::Right);
    at("/Menu/B").getComponent<Button>()->setInteractable(false);
    EXPECT_EQ(focusedName(), "A");
    at("/Menu/B").getComponent<Button>()->setInteractable(true);
    // The remembered button is reachable again.
    EXPECT_EQ(focusedName(), "B");
    enableCanvas("/Menu", false);
    EXPECT_FALSE(focus.active());
    EXPECT_EQ(focusedName(), "none");
}

TEST_F(UiFocusTest, FocusedButtonAnswersForItsOwnWorldOnly) {
    EXPECT_EQ(focusedButton(world), focus.focused());
    World other;
    EXPECT_EQ(focusedButton(other), nullptr);
    {
        UiFocus second(other);
        EXPECT_EQ(focusedButton(world), nullptr);
        EXPECT_EQ(focusedButton(other), nullptr);  // the other world has no UI at all
    }
    // The first focus is back.
    EXPECT_EQ(focusedButton(world), focus.focused());
    EXPECT_NE(focusedButton(world), nullptr);
}

}  // namespace
}  // namespace tp
