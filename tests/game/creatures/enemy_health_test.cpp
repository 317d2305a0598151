// An animal's hit points: paw hits and their cooldown in the last levels, super-attack deaths,
// what a death switches off and reports, and the animal's own bite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animal/animal_attack.h"
#include "engine/animal/animal_character.h"
#include "engine/ui/slider.h"
#include "game/creatures/attack_trigger_toggle.h"
#include "game/creatures/enemy.h"
#include "game/creatures/enemy_health.h"
#include "game/level_play/level.h"
#include "tests/game/creatures/combat_world.h"

namespace tp {
namespace {

using combat_test::CombatWorld;

class Hunt {
  public:
    explicit Hunt(int level = 1) : w("hunt.json", level) {
        health = w.component<EnemyHealth>("/Deer/Health");
        bar = w.component<Slider>("/Bar");
        enemy = w.component<Enemy>("/Deer");
        jaws = w.component<AnimalAttack>("/Deer/Jaws");
        marker = w.at("/Deer/Health")->getComponent("LocationMarker");
        EXPECT_NE(marker, nullptr);
    }
    std::size_t clips(const char* clip) const {
        std::size_t n = 0;
        for (const TraceEvent& e : w.named("clip_played", "path", "/Deer"))
            if (e.text("clip") == clip) ++n;
        return n;
    }
    std::size_t hurtSounds() const {
        return w.named("sound_played", "source", "/Deer/Health").size();
    }
    bool jawsLive() const { return w.at("/Deer/Jaws")->getComponent<AnimalAttack>() != nullptr; }

    CombatWorld w;
    EnemyHealth* health = nullptr;
    Slider* bar = nullptr;
    Enemy* enemy = nullptr;
    AnimalAttack* jaws = nullptr;
    Component* marker = nullptr;
};

struct PawCase {
    int health;
    int damage;
    std::vector<float> bars;  // the bar after each counted hit; the last hit kills
};

TEST(EnemyHealth, PawHitsTakeDamageUntilTheKillReportedOnce) {
    const PawCase cases[] = {
        {100, 50, {0.5f, 0.0f}},        // the defaults: the second hit kills
        {120, 50, {0.7f, 0.2f, 0.0f}},  // the third leaves -30, shown as an empty bar
        {30, 50, {0.0f}},
    };
    for (const PawCase& c : cases) {
        SCOPED_TRACE("health " + std::to_string(c.health));
        Hunt h;
        h.health->Health = c.health;
        h.health->Damage = c.damage;
        h.w.frames(1);
        for (std::size_t hit = 0; hit < c.bars.size(); ++hit) {
            h.w.touch("/L Hand");
            EXPECT_EQ(h.health->Health, c.health - c.damage * static_cast<int>(hit + 1));
            EXPECT_NEAR(h.bar->value(), c.bars[hit], 1e-6f);
            EXPECT_EQ(h.hurtSounds(), hit + 1);
            EXPECT_EQ(h.clips("getHit"), hit + 1);
            const bool last = hit + 1 == c.bars.size();
            EXPECT_EQ(h.health->isDead, last);
            EXPECT_EQ(h.bar->object().activeSelf(), !last);
            EXPECT_EQ(h.enemy->enabled(), !last);
            EXPECT_EQ(h.marker->enabled(), !last);
        }
        const std::vector<TraceEvent> hurt = h.w.trace.named("animal_hurt");
        ASSERT_EQ(hurt.size(), c.bars.size());
        EXPECT_EQ(hurt.back().text("name"), "Deer");
        EXPECT_EQ(hurt.back().integer("health"), h.health->Health);
        const std::vector<TraceEvent> died = h.w.trace.named("animal_died");
        ASSERT_EQ(died.size(), 1u);
        EXPECT_EQ(died[0].text("cause"), "attack");
        EXPECT_EQ(h.clips("death"), 1u);
        EXPECT_EQ(h.w.count("task_completed"), 1u);
        EXPECT_FALSE(h.jawsLive()) << "a dead animal's bite is destroyed";

        // The dead animal ignores further hits of either kind.
        const int left = h.health->Health;
        h.w.touch("/L Hand");
        h.w.touch("/Strike");
        h.w.seconds(1);
        EXPECT_EQ(h.health->Health, left);
        EXPECT_EQ(h.hurtSounds(), c.bars.size());
        EXPECT_EQ(h.clips("getHit"), c.bars.size());
        EXPECT_EQ(h.clips("death"), 1u);
        EXPECT_EQ(h.w.count("animal_died"), 1u);
        EXPECT_EQ(h.w.count("task_completed"), 1u);
    }
}

TEST(EnemyHealth, LevelsNineAndTenCountPawHitsHalfASecondApart) {
    struct LevelCase {
        int level;
        std::vector<int> healthAfter;  // after each of four contacts
    };
    // Contacts at about 0.03 s after start, then 0.6 s, 0.3 s and 0.5 s later.
    const LevelCase cases[] = {
        {1, {90, 80, 70, 60}},
        {8, {90, 80, 70, 60}},
        {9, {100, 90, 90, 80}},
        {10, {100, 90, 90, 80}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Hunt h(c.level);
        h.health->Damage = 10;
        h.w.frames(1);
        h.w.touch("/L Hand");
        EXPECT_EQ(h.health->Health, c.healthAfter[0]);
        h.w.seconds(0.6);
        h.w.touch("/L Hand");
        EXPECT_EQ(h.health->Health, c.healthAfter[1]);
        h.w.seconds(0.25);
        h.w.touch("/L Hand");
        EXPECT_EQ(h.health->Health, c.healthAfter[2]);
        h.w.seconds(0.5);
        h.w.touch("/L Hand");
        EXPECT_EQ(h.health->Health, c.healthAfter[3]);
    }
}

TEST(EnemyHealth, SuperAttackKillsAtOnceAndReportsThreeQuartersOfASecondLater) {
    Hunt h;
    h.w.frames(1);
    SceneObject* strike = h.w.at("/Strike");
    strike->setActive(true);
    h.w.frames(1);
    const double struck = h.w.world.time().realTime;
    EXPECT_EQ(h.health->Health, 0);
    EXPECT_TRUE(h.health->isDead);
    EXPECT_FALSE(h.bar->object().activeSelf());
    EXPECT_FALSE(h.enemy->enabled());
    EXPECT_FALSE(h.jawsLive()) << "switched off, then destroyed in the same frame's update";
    EXPECT_EQ(h.w.count("animal_died"), 1u);
    EXPECT_EQ(h.w.trace.named("animal_died")[0].text("cause"), "super_attack");
    EXPECT_EQ(h.clips("death"), 0u);
    EXPECT_EQ(h.w.count("task_completed"), 0u);
    EXPECT_FALSE(h.marker->enabled()) << "the marker goes at once, with the animal's life";

    // Still inside, and touching again: no second routine.
    strike->setActive(false);
    h.w.frames(1);
    strike->setActive(true);
    h.w.seconds(0.6);
    EXPECT_EQ(h.w.count("task_completed"), 0u);
    h.w.seconds(0.3);
    ASSERT_EQ(h.clips("death"), 1u);
    ASSERT_EQ(h.w.count("task_completed"), 1u);
    const double reported = h.w.trace.named("task_completed")[0].t;
    EXPECT_NEAR(reported - struck, 0.75, 1.5 / 60.0);
    EXPECT_FALSE(h.marker->enabled());

    h.w.touch("/L Hand");
    h.w.seconds(1.5);
    EXPECT_EQ(h.w.count("animal_hurt"), 0u);
    EXPECT_EQ(h.clips("death"), 1u);
    EXPECT_EQ(h.w.count("animal_died"), 1u);
    EXPECT_EQ(h.w.count("task_completed"), 1u);
}

TEST(EnemyHealth, OnlyAnAnimalTaggedEnemyCompletesTheTask) {
    // Either death switches the marker off, whatever the tag.
    for (const char* strikeWith : {"/L Hand", "/Strike"}) {
        SCOPED_TRACE(strikeWith);
        Hunt h;
        h.w.at("/Deer/Health")->setTag("Untagged");
        h.w.frames(1);
        h.w.touch(strikeWith);
        h.w.touch(strikeWith);
        h.w.seconds(1);
        EXPECT_TRUE(h.health->isDead);
        EXPECT_EQ(h.clips("death"), 1u);
        EXPECT_EQ(h.w.count("task_completed"), 0u);
        EXPECT_FALSE(h.marker->enabled());
    }
}

TEST(EnemyHealth, AKillCompletesOnlyTheTaskThatNamesTheAnimal) {
    struct TargetCase {
        const char* what;
        const char* target;  // the level's taskTargets entry for the task, "" for none
        std::size_t completed;
    };
    const TargetCase cases[] = {
        {"the animal", "/Deer", 1},
        {"its health object", "/Deer/Health", 1},
        {"no animal (a reach task)", "", 0},
        {"another animal (the deer is a pursuer of the level)", "/Wolf", 0},
    };
    for (const TargetCase& c : cases) {
        for (const char* strikeWith : {"/L Hand", "/Strike"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + strikeWith);
            Hunt h;
            Level* level = Level::instance;
            ASSERT_NE(level, nullptr);
            level->taskTargets = {ObjectRef(*c.target ? h.w.at(c.target) : nullptr)};
            h.w.frames(1);
            h.w.touch(strikeWith);
            h.w.touch(strikeWith);
            h.w.seconds(1);
            EXPECT_TRUE(h.health->isDead);
            EXPECT_EQ(h.w.count("task_completed"), c.completed);
        }
    }
}

TEST(EnemyHealth, TheNameLHandWinsOverTheSuperAttackTag) {
    Hunt h;
    h.w.at("/L Hand")->setTag("SuperAttack");
    h.w.frames(1);
    h.w.touch("/L Hand");
    h.w.seconds(1);
    EXPECT_EQ(h.health->Health, 50);
    EXPECT_FALSE(h.health->isDead);
}

TEST(EnemyHealth, InstanceIsTheLatestStartedAndReadsEmptyOnceDestroyed) {
    Hunt h;
    h.w.frames(1);
    EXPECT_EQ(EnemyHealth::instance.get(), h.health);
    SceneObject* copy = h.w.world.instantiate(*h.w.at("/Deer"));
    h.w.frames(1);
    EnemyHealth* copyHealth = copy->findChild("Health")->getComponent<EnemyHealth>();
    EXPECT_EQ(EnemyHealth::instance.get(), copyHealth);
    h.w.world.destroy(copy);
    h.w.frames(1);
    EXPECT_FALSE(EnemyHealth::instance);
    EXPECT_EQ(EnemyHealth::instance.get(), nullptr);
}

// The animal's bite: it hurts the wolf's body while switched on, at once when switched on with
// the wolf already inside, and never the wolf's paw.
TEST(AnimalAttack, BitesTheWolfOnContactOrWhenOpenedOnIt) {
    Hunt h;
    SceneObject* wolfObject = h.w.at("/Wolf");
    h.jaws->setEnabled(false);
    h.w.frames(1);
    wolfObject->setActive(true);
    h.w.seconds(0.5);
    auto* wolf = wolfObject->getComponent<AnimalCharacter>();
    EXPECT_EQ(h.w.count("player_attacked"), 0u) << "closed jaws do not bite";
    EXPECT_EQ(h.jaws->wolvesInside(), 1u);

    h.jaws->setEnabled(true);
    ASSERT_EQ(h.w.count("player_attacked"), 1u) << "opened on the wolf: bitten at once";
    const TraceEvent bite = h.w.trace.named("player_attacked")[0];
    EXPECT_EQ(bite.text("attacker"), "Deer");
    EXPECT_EQ(std::get<double>(*bite.field("damage")), 10.0);
    EXPECT_EQ(std::get<double>(*bite.field("health")), 90.0);
    EXPECT_EQ(wolf->statValue("Health"), 90.0f);

    h.w.seconds(1);
    EXPECT_EQ(h.w.count("player_attacked"), 1u) << "staying inside is one bite";

    // Out and back in while open: one more bite.
    wolfObject->setPosition({5, 0, 5});
    h.w.frames(2);
    EXPECT_EQ(h.jaws->wolvesInside(), 0u);
    wolfObject->setPosition({0, 0, 1.5f});
    h.w.frames(2);
    EXPECT_EQ(h.w.count("player_attacked"), 2u);

    // Out, then opened again: nobody to bite.
    wolfObject->setPosition({5, 0, 5});
    h.w.frames(2);
    h.jaws->setEnabled(false);
    h.jaws->setEnabled(true);
    EXPECT_EQ(h.w.count("player_attacked"), 2u);

    // The wolf's paw inside the jaws is not the wolf.
    h.w.at("/L Hand")->setPosition({0, 0.6f, 0.9f});
    h.w.touch("/L Hand");
    EXPECT_EQ(h.w.count("player_attacked"), 2u);
}

// Animation events switch the jaws' collider, or cycle their object: the bite follows the
// collider's contacts, which end while it is away and begin again when it is back.
TEST(AttackTriggerToggle, SwitchesCollidersAndCyclesItsObject) {
    Hunt h;
    auto* toggle = h.w.component<AttackTriggerToggle>("/Deer/Jaws");
    h.w.frames(1);
    h.w.at("/Wolf")->setActive(true);
    h.w.frames(2);
    ASSERT_EQ(h.w.count("player_attacked"), 1u);

    toggle->disableCollider();
    h.w.frames(2);
    EXPECT_EQ(h.jaws->wolvesInside(), 0u);
    toggle->enableCollider();
    h.w.frames(2);
    EXPECT_EQ(h.jaws->wolvesInside(), 1u);
    EXPECT_EQ(h.w.count("player_attacked"), 2u) << "the collider came back on the wolf";

    // Cycled 1.5 s after dis(), within one frame: one more bite, as the contact begins anew.
    toggle->dis();
    h.w.seconds(1.4);
    EXPECT_EQ(h.w.count("player_attacked"), 2u);
    h.w.seconds(0.2);
    EXPECT_EQ(h.w.count("player_attacked"), 3u);
    EXPECT_TRUE(h.w.at("/Deer/Jaws")->activeInHierarchy());
    EXPECT_EQ(h.jaws->wolvesInside(), 1u);

    // Away for a while: the wolf left meanwhile is not bitten on return.
    h.w.at("/Deer/Jaws")->setActive(false);
    h.w.at("/Wolf")->setPosition({5, 0, 5});
    h.w.frames(2);
    h.w.at("/Deer/Jaws")->setActive(true);
    h.w.frames(2);
    EXPECT_EQ(h.w.count("player_attacked"), 3u);
    EXPECT_EQ(h.jaws->wolvesInside(), 0u);
}

}  // namespace
}  // namespace tp
