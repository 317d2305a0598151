#include <gtest/gtest.h>

#include <string>

#include "engine/animal/animal_character.h"
#include "engine/ui/label.h"
#include "game/level_play/game_play_btns.h"
#include "tests/game/level_play/gameplay_harness.h"

namespace tp {
namespace {

std::string reasonShown(const GameplayHarness& h) {
    auto* label = h.component<Label>("/Canvas/LevelFailed/Reason");
    return label != nullptr ? label->text() : "<no label>";
}

// Every way of failing names its reason on the failed panel, as the scene data and the clock
// pass it through the one failure path; a number that names no reason shows none.
TEST(FailReasons, TheFailedPanelNamesTheReasonItWasGiven) {
    struct Case {
        const char* way;
        int code;  // -1: let the clock run out
        const char* shown;
    };
    for (Case c : {Case{"clock", -1, "Time ran out"}, Case{"drowned", 1, "You were swept away"},
                   Case{"hurt", 3, "You were hurt too badly"},
                   Case{"over the edge", 4, "You left the valley"}, Case{"unnamed", 0, ""},
                   Case{"unknown number", 99, ""}}) {
        GameplayHarness h(2);  // level 2's task has a 2 s limit
        h.seconds(0.1);
        h.component<GamePlayBtns>("/Manager")->DestOk();
        if (c.code >= 0) GamePlayManager::instance->LevelFailedFor(c.code);
        h.seconds(2.2);
        const auto failed = h.trace.named("level_failed");
        ASSERT_EQ(failed.size(), 1u) << c.way;
        EXPECT_EQ(failed[0].text("reason"), c.shown) << c.way;
        EXPECT_EQ(reasonShown(h), "") << c.way << ": named before the panel opens";
        h.seconds(3.0);
        ASSERT_TRUE(h.active("/Canvas/LevelFailed")) << c.way;
        EXPECT_EQ(reasonShown(h), c.shown) << c.way;
    }
}

// A wolf swept away sinks while the failed panel waits, standing still under its own control;
// when the panel opens it is put away whole, so a revive finds it able to move.
TEST(FailReasons, ASweptAwayWolfSinksUntilThePanelOpens) {
    GameplayHarness h(1);
    h.seconds(0.1);
    SceneObject* wolf = h.at("/Wolves/Wolf0");
    ASSERT_TRUE(wolf->activeInHierarchy());
    auto* animal = wolf->getComponent<AnimalCharacter>();
    const float startY = wolf->position().y;
    GamePlayManager::instance->LevelFailed(FailReason::SweptAway);
    EXPECT_FALSE(animal->enabled());
    h.seconds(1.0);
    const float after1 = wolf->position().y;
    EXPECT_NEAR(startY - after1, 0.6f, 0.05f);
    h.seconds(1.9);
    EXPECT_NEAR(startY - wolf->position().y, 1.6f, 0.01f);  // no deeper than its depth
    EXPECT_TRUE(wolf->activeInHierarchy());
    h.seconds(0.2);
    EXPECT_TRUE(h.active("/Canvas/LevelFailed"));
    EXPECT_FALSE(wolf->activeSelf());
    EXPECT_TRUE(animal->enabled());
    EXPECT_EQ(reasonShown(h), "You were swept away");

    // Other failures leave the wolf where it stands.
    GameplayHarness other(1);
    other.seconds(0.1);
    SceneObject* standing = other.at("/Wolves/Wolf0");
    const float y = standing->position().y;
    GamePlayManager::instance->LevelFailed(FailReason::HurtTooBadly);
    other.seconds(2.0);
    EXPECT_FLOAT_EQ(standing->position().y, y);
    EXPECT_TRUE(standing->getComponent<AnimalCharacter>()->enabled());
}

}  // namespace
}  // namespace tp
