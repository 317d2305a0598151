// The pursuing animal on a real navigation mesh: when it gives chase (by path, not by sight),
// when and how often it bites, whose jaws its strikes open, and how it lies once dead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animal/animal_attack.h"
#include "engine/animal/animal_character.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/terrain.h"
#include "engine/ui/slider.h"
#include "game/creatures/enemy.h"
#include "game/creatures/enemy_health.h"
#include "game/creatures/follow_player.h"
#include "tests/game/creatures/combat_world.h"

namespace tp {
namespace {

using combat_test::CombatWorld;
using combat_test::finite;

class Chase {
  public:
    explicit Chase(bool wall = false) : w("chase.json") {
        if (wall) w.at("/Wall")->setActive(true);
        boar = w.at("/Boar");
        agent = w.component<NavMeshAgent>("/Boar");
        enemy = w.component<Enemy>("/Boar");
        jaws = w.component<AnimalAttack>("/Boar/Jaws");
        wolf = w.at("/Wolf");
        bar = w.component<Slider>("/WolfBar");
    }
    // Times of the strikes of one pursuer.
    std::vector<double> attacks(const char* path = "/Boar") const {
        std::vector<double> out;
        for (const TraceEvent& e : w.named("clip_played", "path", path))
            if (e.text("clip") == "Attack") out.push_back(e.t);
        return out;
    }
    float straightLine() const { return glm::distance(boar->position(), wolf->position()); }

    CombatWorld w;
    SceneObject* boar = nullptr;
    NavMeshAgent* agent = nullptr;
    Enemy* enemy = nullptr;
    AnimalAttack* jaws = nullptr;
    SceneObject* wolf = nullptr;
    Slider* bar = nullptr;
};

TEST(FollowPlayer, GivesChaseWithinFiftyUnitsOfPathNotOfStraightLine) {
    struct WallCase {
        bool wall;
        bool chases;
    };
    // The wolf is 20 units away in a straight line; the wall makes the path about 60.
    for (const WallCase& c : {WallCase{false, true}, WallCase{true, false}}) {
        SCOPED_TRACE(c.wall ? "wall between" : "open ground");
        Chase h(c.wall);
        EXPECT_NEAR(h.straightLine(), 20.0f, 1e-3f);
        h.w.frames(20);
        const float path = h.agent->remainingDistance();
        if (c.wall) {
            EXPECT_GT(path, 55.0f);
            EXPECT_LT(path, 70.0f);
        } else {
            EXPECT_LT(path, 20.0f);
        }
        EXPECT_EQ(h.enemy->enabled(), !c.chases);
        EXPECT_EQ(h.agent->isStopped(), !c.chases);
        EXPECT_EQ(h.w.count("chase_begun"), c.chases ? 1u : 0u);
        h.w.seconds(1);
        if (c.chases) {
            EXPECT_LT(h.straightLine(), 15.0f) << "it ran at the wolf";
            ASSERT_EQ(h.w.count("chase_begun"), 1u);
            EXPECT_EQ(h.w.trace.named("chase_begun")[0].text("name"), "Boar");
        } else {
            EXPECT_NEAR(h.straightLine(), 20.0f, 0.05f) << "it stayed on its side";
        }
    }
}

TEST(FollowPlayer, GivesUpWhenTheWolfGetsFarAgain) {
    Chase h;
    h.w.seconds(0.5);
    ASSERT_EQ(h.w.count("chase_begun"), 1u);
    h.wolf->setPosition({0, 0, 55});
    h.w.seconds(0.5);
    EXPECT_EQ(h.w.count("chase_given_up"), 1u);
    EXPECT_TRUE(h.enemy->enabled());
    EXPECT_TRUE(h.agent->isStopped());
}

TEST(FollowPlayer, BitesInReachEveryThreeSecondsWhileTheWolfsBarIsAboveZero) {
    Chase h;
    h.w.seconds(11);
    const std::vector<double> strikes = h.attacks();
    ASSERT_GE(strikes.size(), 2u);
    for (std::size_t i = 1; i < strikes.size(); ++i) {
        EXPECT_GE(strikes[i] - strikes[i - 1], 3.0 - 1e-9);
        EXPECT_LE(strikes[i] - strikes[i - 1], 3.0 + 1.5 / 60.0);
    }
    // Each strike opens the jaws on the wolf (the clip's event), which bites once, and shuts
    // them half a second later.
    const std::vector<TraceEvent> bites = h.w.trace.named("player_attacked");
    ASSERT_EQ(bites.size(), strikes.size());
    for (std::size_t i = 0; i < bites.size(); ++i) {
        EXPECT_EQ(bites[i].text("attacker"), "Boar");
        EXPECT_NEAR(bites[i].t - strikes[i], 0.1, 1.5 / 60.0);
    }
    EXPECT_FLOAT_EQ(h.wolf->getComponent<AnimalCharacter>()->statValue("Health"),
                    100.0f - 10.0f * static_cast<float>(bites.size()));
    EXPECT_FALSE(h.jaws->enabled());
    // Each strike growls with the animal's own sound.
    for (double t : strikes) {
        bool growled = false;
        for (const TraceEvent& e : h.w.named("sound_played", "source", "/Boar"))
            growled = growled || e.t == t;
        EXPECT_TRUE(growled) << "at " << t;
    }

    // The bar shows the wolf's health after every bite.
    auto* wolf = h.wolf->getComponent<AnimalCharacter>();
    EXPECT_FLOAT_EQ(h.bar->value(), wolf->statValue("Health") / wolf->statMax("Health"));

    // A dead wolf, whose bar shows nothing left, is not attacked, however close, and its bar
    // stays empty.
    wolf->applyDamage(1000);
    ASSERT_TRUE(wolf->isDead());
    h.w.seconds(7);
    EXPECT_EQ(h.bar->value(), 0.0f);
    EXPECT_EQ(h.attacks().size(), strikes.size());
    EXPECT_EQ(h.w.count("player_attacked"), bites.size());
    // Brought back, it shows full and is fair game again.
    wolf->resetStat("Health");
    wolf->setModesEnabled(true);
    h.w.frames(1);
    EXPECT_EQ(h.bar->value(), 1.0f);
    EXPECT_EQ(h.attacks().size(), strikes.size() + 1) << "the cooldown ran out long ago";
}

TEST(FollowPlayer, NoAnimalBitesAWolfThatJustDied) {
    // Killed by something else in the very frame the boar comes into reach: its bar has not
    // shown the death yet, and still the boar does not strike.
    Chase h;
    h.wolf->setPosition({0, 0, -9});
    h.wolf->getComponent<AnimalCharacter>()->applyDamage(1000);
    h.w.frames(1);
    EXPECT_TRUE(h.attacks().empty());
    // The jaws opening on it bite nothing either.
    h.jaws->setEnabled(true);
    h.w.frames(2);
    EXPECT_EQ(h.w.count("player_attacked"), 0u);
}

TEST(FollowPlayer, FirstStrikeComesInTheFirstFrameInReach) {
    Chase h;
    h.wolf->setPosition({0, 0, -9});
    h.w.frames(1);
    const std::vector<double> strikes = h.attacks();
    ASSERT_EQ(strikes.size(), 1u);
    EXPECT_NEAR(strikes[0], CombatWorld::kStep, 1e-9);
}

TEST(FollowPlayer, EachPursuerBitesOnlyThroughItsOwnJaws) {
    Chase h;
    h.w.at("/Sow")->setActive(true);
    auto* sowJaws = h.w.component<AnimalAttack>("/Sow/Jaws");
    auto* sowHealth = h.w.component<EnemyHealth>("/Sow/Health");
    auto* sow = h.w.component<FollowPlayer>("/Sow");
    auto* boar = h.w.component<FollowPlayer>("/Boar");
    for (int frame = 0; frame < 60 * 8; ++frame) {
        h.w.frames(1);
        ASSERT_FALSE(sowJaws->enabled()) << "frame " << frame;
    }
    EXPECT_EQ(EnemyHealth::instance.get(), sowHealth) << "the sow's health started last";
    const std::vector<TraceEvent> bites = h.w.trace.named("player_attacked");
    ASSERT_GE(bites.size(), 2u);
    for (const TraceEvent& bite : bites)
        EXPECT_EQ(bite.text("attacker"), "Boar");

    // Between strikes, the wolf inside the boar's shut jaws: the sow's event opens the sow's
    // jaws only, and the boar's own opens the boar's at once.
    ASSERT_FALSE(h.jaws->enabled());
    ASSERT_EQ(h.jaws->wolvesInside(), 1u);
    sow->TriggerEnable();
    EXPECT_TRUE(sowJaws->enabled());
    EXPECT_FALSE(h.jaws->enabled());
    EXPECT_EQ(h.w.count("player_attacked"), bites.size());
    boar->TriggerEnable();
    EXPECT_TRUE(h.jaws->enabled());
    EXPECT_EQ(h.w.count("player_attacked"), bites.size() + 1);
    h.w.seconds(0.6);
    EXPECT_FALSE(sowJaws->enabled());
    EXPECT_FALSE(h.jaws->enabled());
}

TEST(FollowPlayer, ADeadPursuerLiesWhereItFell) {
    Chase h;
    h.wolf->setPosition({0, 0, 30});
    h.w.seconds(1);
    ASSERT_EQ(h.w.count("chase_begun"), 1u);
    const Vec3 running = h.boar->position();
    ASSERT_GT(running.z, -8.0f) << "it is on its way";

    SceneObject* strike = h.w.at("/Strike");
    strike->setPosition(h.boar->position() + Vec3(0, 0.8f, 0));
    strike->setActive(true);
    h.w.frames(1);
    ASSERT_TRUE(h.w.component<EnemyHealth>("/Boar/Health")->isDead);
    const Vec3 fell = h.boar->position();
    h.w.seconds(2);
    EXPECT_EQ(h.boar->getComponent<FollowPlayer>(), nullptr) << "the pursuit removed itself";
    EXPECT_TRUE(h.agent->isStopped());
    EXPECT_FALSE(h.enemy->enabled());
    EXPECT_LT(glm::distance(h.boar->position(), fell), 1e-3f);
    EXPECT_TRUE(h.w.component<EnemyHealth>("/Boar/Health")->mAttackTrigger.get() == nullptr);
}

TEST(FollowPlayer, TagsItsUntaggedPartsEnemyAndKeepsOtherTags) {
    Chase h;
    h.w.at("/Boar/Jaws")->setTag("EWeapon");
    h.w.frames(1);
    EXPECT_EQ(h.boar->tag(), "Enemy");
    EXPECT_EQ(h.w.at("/Boar/Health")->tag(), "Enemy");
    EXPECT_EQ(h.w.at("/Boar/Jaws")->tag(), "EWeapon");
    EXPECT_EQ(h.wolf->tag(), "Player");
}

TEST(FollowPlayer, FacesTheWolfAndStaysFiniteStandingOnIt) {
    Chase h;
    h.w.seconds(0.5);
    const Vec3 toWolf = glm::normalize(h.wolf->position() - h.boar->position());
    EXPECT_GT(glm::dot(h.boar->forward(), toWolf), 0.99f);
    h.wolf->setPosition(h.boar->position());
    for (int frame = 0; frame < 60; ++frame) {
        h.w.frames(1);
        ASSERT_TRUE(finite(h.boar->rotation())) << "frame " << frame;
        ASSERT_TRUE(finite(h.boar->position())) << "frame " << frame;
    }
}

// Far from the wolf on hilly ground, the wandering body and the stopped agent agree on where
// the animal is: it walks its box on the ground, and its fall does not build up.
TEST(FollowPlayer, FarFromTheWolfItWandersOnTheGround) {
    CombatWorld w("hill_pursuer.json");
    SceneObject* hound = w.at("/Hound");
    Enemy* enemy = w.component<Enemy>("/Hound");
    auto* agent = w.component<NavMeshAgent>("/Hound");
    w.seconds(1);
    const Vec3 start = enemy->startPosition;
    const float fallAfterLanding = enemy->fallvelocity;
    Vec3 last = hound->position();
    float walked = 0;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        w.frames(1);
        ASSERT_TRUE(enemy->enabled());
        ASSERT_TRUE(agent->isStopped());
        const float ground = Terrain::active()->sampleHeight(hound->position());
        ASSERT_NEAR(hound->position().y, ground, 0.05f) << "frame " << frame;
        ASSERT_LE(std::abs(enemy->targetPosition.x - start.x), 8.0f + 1e-4f);
        ASSERT_LE(std::abs(enemy->targetPosition.z - start.z), 8.0f + 1e-4f);
        walked += glm::distance(hound->position(), last);
        last = hound->position();
    }
    EXPECT_GT(walked, 5.0f);
    EXPECT_EQ(enemy->fallvelocity, fallAfterLanding);
    EXPECT_EQ(w.count("chase_begun"), 0u);
}

}  // namespace
}  // namespace tp
