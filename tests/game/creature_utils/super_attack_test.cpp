// The super-attack buttons: ready at the start, a strike that lands on the ground in front of
// the wolf, a strike volume that is on for 1.5 seconds, an effect that lives 10 seconds, and a
// refill of 9.25 seconds of frame time during which the button does not react.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/input/on_screen_button.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/terrain.h"
#include "engine/ui/image.h"
#include "game/creatures/super_attack.h"
#include "game/level_play/game_play_references.h"
#include "tests/game/creature_utils/creature_world.h"

namespace tp {
namespace {

using creature_test::CreatureWorld;
using creature_test::StrikeProbe;

constexpr double kFrame = 1.0 / 60.0;

// A number field of a trace event (NaN when it is missing or not a number).
double number(const TraceEvent& event, std::string_view key) {
    const TraceValue* value = event.field(key);
    return value != nullptr && std::holds_alternative<double>(*value) ? std::get<double>(*value)
                                                                      : std::nan("");
}

class SuperAttackTest : public ::testing::Test {
  protected:
    explicit SuperAttackTest(int level = 1) : game(level) {}

    void SetUp() override {
        ASSERT_EQ(game.load("super_attack.json"), "");
        button = game.component<superAttack>("/Canvas/SuperButton");
        tap = game.component<OnScreenButton>("/Canvas/SuperButton");
        image = game.component<Image>("/Canvas/SuperButton");
        ASSERT_TRUE(button && tap && image);
        // Half a second for the wolf to drop from its start point onto the rock.
        game.seconds(0.5);
    }

    // Taps the on-screen button between frames and runs the frame that hears it.
    bool tapAndStep() {
        const bool taken = tap->click();
        game.frames();
        return taken;
    }
    // Holds a joystick button down on every frame from now on.
    void hold(std::string name) {
        game.world.addHook(World::Phase::PreFrame,
                           [this, name] { game.world.input().press(name); });
    }
    std::vector<TraceEvent> fired() const { return game.trace.named("super_attack_fired"); }
    // The live copies of the strike effect (the template itself stays inactive).
    std::vector<SceneObject*> effects() const { return game.world.findAllWithTag("SuperAttack"); }

    CreatureWorld game;
    superAttack* button = nullptr;
    OnScreenButton* tap = nullptr;
    Image* image = nullptr;
};

TEST_F(SuperAttackTest, StartsFullAndReadyAndAPressStrikesAtOnce) {
    EXPECT_FLOAT_EQ(button->timeDelay, 9.25f);
    EXPECT_TRUE(button->canBeAttacked);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
    EXPECT_TRUE(tap->enabled());
    EXPECT_TRUE(game.at("/Canvas/SuperButton/Hint")->activeSelf());  // level 1 keeps the hint

    EXPECT_TRUE(tapAndStep());
    ASSERT_EQ(fired().size(), 1u);
    EXPECT_EQ(fired()[0].text("key"), "Super");
    EXPECT_EQ(effects().size(), 1u);
    EXPECT_FALSE(button->canBeAttacked);
    EXPECT_FALSE(tap->enabled());
    EXPECT_NEAR(image->fillAmount(), kFrame / 9.25, 1e-5);
}

TEST_F(SuperAttackTest, APressFiveSecondsAfterAStrikeDoesNothing) {
    button->onClick();  // between frames: the strike is made now
    ASSERT_EQ(fired().size(), 1u);
    game.frames(300);
    EXPECT_NEAR(button->timePassed, 5.0f, 1e-4f);
    EXPECT_NEAR(image->fillAmount(), 5.0f / 9.25f, 1e-4f);

    // Neither a tap, nor a joystick press, nor a direct call strikes while it refills.
    EXPECT_FALSE(tap->click());
    hold("Super");
    game.frames();
    button->onClick();
    game.frames();
    EXPECT_EQ(fired().size(), 1u);
    EXPECT_EQ(effects().size(), 1u);
    EXPECT_NEAR(image->fillAmount(), (5.0f + 2 * kFrame) / 9.25f, 1e-4f);
}

TEST_F(SuperAttackTest, TheNextStrikeComesAfter9_25SecondsOfFrameTime) {
    hold("Super");
    game.frames();
    ASSERT_EQ(fired().size(), 1u);
    // Two paused seconds in the middle of the refill do not count.
    game.seconds(3);
    const float fillBeforePause = image->fillAmount();
    game.world.setTimeScale(0);
    game.seconds(2);
    EXPECT_FLOAT_EQ(image->fillAmount(), fillBeforePause);
    EXPECT_EQ(fired().size(), 1u);
    game.world.setTimeScale(1);
    game.seconds(7);

    const auto strikes = fired();
    ASSERT_EQ(strikes.size(), 2u);
    const double apart = strikes[1].t - strikes[0].t;  // unscaled: the paused 2 s included
    EXPECT_GE(apart, 9.25 + 2.0 - 1e-6);
    EXPECT_LE(apart, 9.25 + 2.0 + 2 * kFrame + 1e-6);
    const auto ready = game.trace.named("super_attack_ready");
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].text("key"), "Super");
    EXPECT_GT(ready[0].t, strikes[0].t);
    EXPECT_LT(ready[0].t, strikes[1].t);
}

TEST_F(SuperAttackTest, TheStrikeLandsOnTheTerrainAheadOfTheWolfStandingOnARock) {
    SceneObject* wolf = GamePlayReferences::Instance->Player.get();
    ASSERT_NE(wolf, nullptr);
    const Vec3 p = wolf->position();
    ASSERT_NEAR(p.y, 10.0f, 0.05f);  // on the rock, far above the hills

    ASSERT_TRUE(tapAndStep());
    ASSERT_EQ(effects().size(), 1u);
    const Vec3 at = effects()[0]->position();
    const Vec3 f = wolf->forward();
    ASSERT_NEAR(f.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.x, p.x + 4.5f * f.x, 1e-4f);
    EXPECT_NEAR(at.z, p.z + 4.5f * f.z, 1e-4f);
    EXPECT_FLOAT_EQ(at.y, Terrain::active()->sampleHeight(at));
    EXPECT_LT(at.y, p.y - 5.0f);
    EXPECT_NEAR(number(fired()[0], "x"), at.x, 1e-4);
    EXPECT_NEAR(number(fired()[0], "z"), at.z, 1e-4);
}

TEST_F(SuperAttackTest, TheEffectIsGoneTenSecondsAfterTheStrike) {
    ASSERT_TRUE(tapAndStep());
    ASSERT_EQ(effects().size(), 1u);
    const ObjectRef effect = effects()[0];
    game.seconds(9.9);
    EXPECT_TRUE(effect);
    game.seconds(0.2);
    EXPECT_FALSE(effect);
    EXPECT_TRUE(game.at("/Effects/Strike") != nullptr);  // the template stays
}

TEST_F(SuperAttackTest, TheButtonReactsExactlyWhileReadyAndEachButtonRefillsOnItsOwn) {
    auto* quick = game.component<superAttack>("/Canvas/QuickButton");
    auto* quickTap = game.component<OnScreenButton>("/Canvas/QuickButton");
    ASSERT_TRUE(quick && quickTap);
    EXPECT_FLOAT_EQ(quick->timeDelay, 3.25f);

    ASSERT_TRUE(tapAndStep());
    EXPECT_TRUE(quickTap->click());
    game.frames();
    ASSERT_EQ(fired().size(), 2u);
    EXPECT_EQ(fired()[1].text("key"), "Quick");
    EXPECT_FALSE(tap->enabled());
    EXPECT_FALSE(quickTap->enabled());

    game.seconds(3.3);  // the quick button is full again, the other one is not
    EXPECT_TRUE(quickTap->enabled());
    EXPECT_TRUE(quick->canBeAttacked);
    EXPECT_FALSE(tap->enabled());
    EXPECT_FALSE(tap->click());
    game.seconds(6);
    EXPECT_TRUE(tap->enabled());
    EXPECT_TRUE(tapAndStep());
    EXPECT_EQ(fired().size(), 3u);
}

TEST_F(SuperAttackTest, PressesInOneFrameFromTheBindingAndThePollStrikeOnce) {
    hold("Super");
    game.world.addHook(World::Phase::PreFrame, [this] { button->onClick(); });
    game.frames();
    EXPECT_EQ(fired().size(), 1u);
    EXPECT_EQ(effects().size(), 1u);
}

struct VolumeCase {
    const char* what;
    double enterAfter;  // seconds after the strike at which the deer walks into the volume
    bool struck;
};

class StrikeVolumeTest : public SuperAttackTest,
                         public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(StrikeVolumeTest, OnlyAnAnimalReachedWhileTheVolumeIsOnIsStruck) {
    button->onClick();
    ASSERT_EQ(effects().size(), 1u);
    SceneObject* effect = effects()[0];
    SceneObject* deer = game.at("/Deer");
    game.seconds(GetParam().enterAfter);
    ASSERT_TRUE(deer->getComponent<StrikeProbe>()->struckAt.empty());
    deer->setPosition(effect->position());
    game.frames(2);
    EXPECT_EQ(!deer->getComponent<StrikeProbe>()->struckAt.empty(), GetParam().struck);
    EXPECT_EQ(effect->getComponent<BoxCollider>()->enabled(), GetParam().enterAfter < 1.5);
}

INSTANTIATE_TEST_SUITE_P(Table, StrikeVolumeTest,
                         ::testing::Values(VolumeCase{"at1_4s", 1.4, true},
                                           VolumeCase{"at1_6s", 1.6, false}),
                         [](const auto& info) { return std::string(info.param.what); });

struct MissingCase {
    const char* what;
    std::function<void(CreatureWorld&, superAttack&)> remove;
    const char* logged;
};

class MissingPieceTest : public SuperAttackTest,
                         public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingPieceTest, NoStrikeIsMadeAndTheButtonStaysReady) {
    GetParam().remove(game, *button);
    button->onClick();
    button->onClick();
    game.frames();
    EXPECT_TRUE(fired().empty());
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(button->canBeAttacked);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
    EXPECT_EQ(game.log.countContaining(GetParam().logged), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingPieceTest,
    ::testing::Values(
        MissingCase{"NoTemplate", [](CreatureWorld&, superAttack& b) { b.attackEffect = {}; },
                    "no strike effect template"},
        MissingCase{"NoTerrain",
                    [](CreatureWorld& g, superAttack&) {
                        g.component<Terrain>("/Ground")->setEnabled(false);
                    },
                    "no terrain is active"},
        MissingCase{"NoWolf",
                    [](CreatureWorld&, superAttack&) { GamePlayReferences::Instance->Player = {}; },
                    "no wolf"}),
    [](const auto& info) { return std::string(info.param.what); });

class LaterLevelTest : public SuperAttackTest {
  protected:
    LaterLevelTest() : SuperAttackTest(2) {}
};

TEST_F(LaterLevelTest, TheHintChildIsHiddenOutsideTheFirstLevel) {
    EXPECT_FALSE(game.at("/Canvas/SuperButton/Hint")->activeSelf());
    EXPECT_TRUE(tapAndStep());  // the button itself works as in the first level
}

}  // namespace
}  // namespace tp
