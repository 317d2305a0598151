// The small components around the wolf: hits of enemy weapons counted down to a death
// animation, the splash shown while in water (two overlapping volumes included), the heal
// effect put on the wolf each time it is switched on, the healing herbs a level offers, and
// the pointer that hides itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animal/animal_character.h"
#include "engine/animation/animator.h"
#include "engine/reflection.h"
#include "game/creatures/healing_herbs.h"
#include "game/creatures/play_heal_particles.h"
#include "game/creatures/player_health.h"
#include "game/creatures/water_effect.h"
#include "tests/game/creature_utils/creature_world.h"

namespace tp {
namespace {

using creature_test::CreatureWorld;

class PlayerHealthTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(game.load("player_health.json"), "");
        health = game.component<PlayerHealth>("/Warrior");
        claw = game.at("/Claw");
        ASSERT_TRUE(health && claw);
        game.frames();
    }

    // The claw swings into the body and back out, and the death clip has time to end.
    void hit() {
        claw->setPosition({0.7f, 1, 0});
        game.frames();
        claw->setPosition({5, 1, 0});
        game.seconds(0.5);
    }
    int deaths() const {
        int n = 0;
        for (const TraceEvent& e : game.trace.named("animator_state"))
            if (e.text("state") == "Death") ++n;
        return n;
    }

    CreatureWorld game;
    PlayerHealth* health = nullptr;
    SceneObject* claw = nullptr;
};

TEST_F(PlayerHealthTest, TenHitsSpendThePointsTheEleventhKillsAndTheTwelfthKillsAgain) {
    struct After {
        int health;
        bool dead;
        int deaths;
    };
    std::vector<After> seen;
    for (int i = 1; i <= 12; ++i) {
        hit();
        seen.push_back({health->Health, health->isDead, deaths()});
    }
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(seen[i - 1].health, 100 - 10 * i) << "hit " << i;
        EXPECT_FALSE(seen[i - 1].dead) << "hit " << i;
        EXPECT_EQ(seen[i - 1].deaths, 0) << "hit " << i;
    }
    EXPECT_EQ(seen[10].health, 0);
    EXPECT_TRUE(seen[10].dead);
    EXPECT_EQ(seen[10].deaths, 1);
    EXPECT_EQ(seen[11].health, 0);
    EXPECT_EQ(seen[11].deaths, 2);
}

TEST_F(PlayerHealthTest, OnlyAColliderTaggedExactlyEWeaponCounts) {
    for (const char* tag : {"eweapon", "EWeapon ", "Weapon", "Enemy", "Untagged", "Player"}) {
        claw->setTag(tag);
        hit();
        EXPECT_EQ(health->Health, 100) << tag;
    }
    claw->setTag("EWeapon");
    hit();
    EXPECT_EQ(health->Health, 90);
}

TEST_F(PlayerHealthTest, WithoutAnAnimatorTheBodyStillDies) {
    health->Animator = {};
    health->Health = 0;
    hit();
    EXPECT_TRUE(health->isDead);
    EXPECT_EQ(deaths(), 0);
}

TEST_F(PlayerHealthTest, ExtremeSettingsSaturateInsteadOfOverflowing) {
    health->Damage = -2147483647 - 1;
    hit();
    EXPECT_EQ(health->Health, 2147483647);
}

class PlayerEffectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(game.load("player_effects.json"), "");
        wolf = game.at("/Wolf");
        splash = game.at("/Wolf/Splash");
        water = game.component<waterEffect>("/Wolf");
        ASSERT_TRUE(wolf && splash && water);
        game.frames();
    }
    void walkTo(float x) {
        wolf->setPosition({x, 0.5f, 0});
        game.frames();
    }

    CreatureWorld game;
    SceneObject* wolf = nullptr;
    SceneObject* splash = nullptr;
    waterEffect* water = nullptr;
};

TEST_F(PlayerEffectsTest, TheSplashShowsUntilTheBodyHasLeftEveryWaterVolume) {
    // The river covers x -5..5 and the lake x 3..13; they overlap at 3..5.
    struct Stop {
        float x;
        bool splash;
        int volumes;
    };
    const std::vector<Stop> walk =
        {
            {-10, false, 0}, {0, true, 1}, {4, true, 2},   {8, true, 1},
            {20, false, 0},  {8, true, 1}, {4, true, 2},   {0, true, 1},
            {-10, false, 0}, {4, true, 2}, {20, false, 0},  // straight out of both at once
            {-30, false, 0},                                // a volume tagged "water" is no water
        };
    for (const Stop& stop : walk) {
        walkTo(stop.x);
        EXPECT_EQ(splash->activeSelf(), stop.splash) << "at x = " << stop.x;
        EXPECT_EQ(water->waterContacts(), stop.volumes) << "at x = " << stop.x;
    }
}

TEST_F(PlayerEffectsTest, ABodySwitchedOffInWaterForgetsIt) {
    walkTo(4);
    ASSERT_EQ(water->waterContacts(), 2);
    wolf->setActive(false);
    wolf->setPosition({-10, 0.5f, 0});
    game.frames();
    wolf->setActive(true);
    game.frames();
    EXPECT_FALSE(splash->activeSelf());
    EXPECT_EQ(water->waterContacts(), 0);
    walkTo(0);
    EXPECT_TRUE(splash->activeSelf());
    walkTo(-10);
    EXPECT_FALSE(splash->activeSelf());

    // Switched on again while in water, the contacts begin anew.
    walkTo(0);
    wolf->setActive(false);
    game.frames();
    wolf->setActive(true);
    game.frames(2);
    EXPECT_TRUE(splash->activeSelf());
    EXPECT_EQ(water->waterContacts(), 1);
}

TEST_F(PlayerEffectsTest, TheHealEffectAppearsWhereTheWolfIsEachTimeItIsSwitchedOn) {
    SceneObject* heal = game.at("/Heal");
    wolf->setPosition({3, 0.5f, 4});
    heal->setActive(true);
    EXPECT_EQ(heal->position(), Vec3(3, 0.5f, 4));
    wolf->setPosition({7, 0.5f, -2});
    game.frames(3);
    EXPECT_EQ(heal->position(), Vec3(3, 0.5f, 4));  // it does not follow
    heal->setActive(false);
    heal->setActive(true);
    EXPECT_EQ(heal->position(), Vec3(7, 0.5f, -2));

    // With nothing tagged "Player" it stays where it is.
    heal->setActive(false);
    wolf->setTag("Untagged");
    wolf->setPosition({-1, 0.5f, -1});
    heal->setActive(true);
    EXPECT_EQ(heal->position(), Vec3(7, 0.5f, -2));
}

// The bound methods the scenes' animation events call, by name.
void callBound(SceneObject& object, const char* type, const char* method) {
    Component* component = object.getComponent(type);
    ASSERT_NE(component, nullptr) << type;
    const MethodInfo* info = component->type()->method(method);
    ASSERT_NE(info, nullptr) << type << "." << method;
    info->call(*component, 0);
}

TEST_F(PlayerEffectsTest, TheHealEffectSwitchesItselfOffThreeSecondsAfterItsEvent) {
    SceneObject* heal = game.at("/Heal");
    heal->setActive(true);
    callBound(*heal, "playHealParticles", "delay");
    game.seconds(2.9);
    EXPECT_TRUE(heal->activeSelf());
    game.seconds(0.2);
    EXPECT_FALSE(heal->activeSelf());
}

TEST_F(PlayerEffectsTest, ThePointerHidesItselfWhenTold) {
    SceneObject* arrow = game.at("/Arrow");
    callBound(*arrow, "Pointer", "Disable");
    EXPECT_FALSE(arrow->activeSelf());
}

TEST(HealingHerbs, AHurtWolfEatsThemAndIsHealedWithTheGlowOnIt) {
    CreatureWorld game;
    ASSERT_EQ(game.load("healing_herbs.json"), "");
    SceneObject* wolf = game.at("/Wolf");
    SceneObject* herbs = game.at("/Herbs");
    SceneObject* glow = game.at("/HealGlow");
    auto* character = wolf->getComponent<AnimalCharacter>();
    game.frames();
    auto walkTo = [&](SceneObject* animal, Vec3 at) {
        animal->setPosition(at);
        game.frames();
    };

    // At full health the wolf walks over them and leaves them for later; a fox, hurt or not,
    // never eats them.
    walkTo(wolf, {0, 0.5f, 0});
    EXPECT_TRUE(herbs->activeSelf());
    walkTo(wolf, {-10, 0.5f, 0});
    SceneObject* fox = game.at("/Fox");
    fox->getComponent<AnimalCharacter>()->applyDamage(30);
    walkTo(fox, {0, 0.5f, 0});
    EXPECT_TRUE(herbs->activeSelf());
    EXPECT_TRUE(game.trace.named("player_healed").empty());
    walkTo(fox, {-10, 0.5f, 10});

    // Hurt, it eats them: full health, the glow where the wolf stands, the herbs gone.
    character->applyDamage(50);
    walkTo(wolf, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(character->statValue("Health"), 90.0f);
    ASSERT_EQ(game.trace.named("player_healed").size(), 1u);
    EXPECT_FALSE(herbs->activeSelf());
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_EQ(glow->position(), Vec3(0.5f, 0.5f, 0.5f));
    // The glow goes out by itself 3 s later.
    game.seconds(2.9);
    EXPECT_TRUE(glow->activeSelf());
    game.seconds(0.2);
    EXPECT_FALSE(glow->activeSelf());

    // Herbs without a glow still heal; a dead wolf is not brought back by them.
    character->applyDamage(20);
    walkTo(wolf, {20, 0.5f, 0});
    EXPECT_EQ(character->statValue("Health"), 90.0f);
    EXPECT_FALSE(game.at("/MoreHerbs")->activeSelf());
}

TEST(HealingHerbs, ADeadWolfIsNotBroughtBack) {
    CreatureWorld game;
    ASSERT_EQ(game.load("healing_herbs.json"), "");
    SceneObject* wolf = game.at("/Wolf");
    auto* character = wolf->getComponent<AnimalCharacter>();
    game.frames();
    character->applyDamage(1000);
    ASSERT_TRUE(character->isDead());
    wolf->setPosition({0, 0.5f, 0});
    game.frames();
    EXPECT_TRUE(character->isDead());
    EXPECT_EQ(character->statValue("Health"), 0.0f);
    EXPECT_TRUE(game.at("/Herbs")->activeSelf());
}

}  // namespace
}  // namespace tp
