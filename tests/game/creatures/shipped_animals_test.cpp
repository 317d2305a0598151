// The animals of the shipped levels as the game wakes them (content/scenes/gameplay.json with
// real physics and navigation): each stands tilted to the slope under it, carries a health bar
// that faces the way the camera looks and shrinks with its health, and a pursuer's jaws are
// live only around its strike. The wolf lies at rest until its task starts, and the HUD shows
// its portrait.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/common/component_types.h"
#include "backends/bullet_physics/bullet_physics.h"
#include "backends/detour_navigation/detour_navigation.h"
#include "backends/null_audio/null_audio.h"
#include "backends/sqlite_store/sqlite_store.h"
#include "engine/animal/animal_character.h"
#include "engine/animation/animation.h"
#include "engine/animation/clip_library.h"
#include "engine/audio_listener.h"
#include "engine/audio_source.h"
#include "engine/navigation/current_navigation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/physics_system.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/world_bar.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/world.h"
#include "game/creatures/adjust_slope.h"
#include "game/creatures/attack_trigger_toggle.h"
#include "game/creatures/billboard_bar.h"
#include "game/creatures/enemy.h"
#include "game/creatures/enemy_health.h"
#include "game/creatures/follow_player.h"
#include "game/front_end/level_selection.h"
#include "game/level_play/game_play_references.h"
#include "game/level_play/timer.h"
#include "game/saved_state/game_prefs.h"
#include "tests/support/shipped_level.h"

namespace tp {
namespace {

float degreesBetween(const Vec3& a, const Vec3& b) {
    const float c = glm::dot(glm::normalize(a), glm::normalize(b));
    return glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
}

using test::ShippedLevel;

TEST(ShippedAnimals, StandOnTheirSlopeWithABarFacingTheCamera) {
    // Level 4: hills five metres high, wanderers and hunted boars.
    ShippedLevel l(4);
    ASSERT_NE(l.levelObject, nullptr);
    l.startTask();
    // The level's animals awake now (two wanderers and the first boar), and the wolf.
    auto bodies = l.all<adjustSlope>();
    ASSERT_GE(bodies.size(), 3u);
    bodies.push_back(GamePlayReferences::Instance->Player.get());
    ASSERT_NE(bodies.back()->getComponent<adjustSlope>(), nullptr);
    int tilted = 0;
    for (SceneObject* body : bodies) {
        SCOPED_TRACE(body->path());
        const auto* slope = body->getComponent<adjustSlope>();
        const auto hit = raycast(body->position() + slope->originOffset, -kUp, slope->maxRayDist,
                                 1u << static_cast<unsigned>(layerNumber("Default")));
        ASSERT_TRUE(hit.has_value());
        EXPECT_LT(degreesBetween(body->up(), hit->normal), 2.0f);
        if (degreesBetween(hit->normal, kUp) > 1.0f) ++tilted;
    }
    EXPECT_GT(tilted, 0) << "no animal stands on a slope, so nothing was shown";

    const auto bars = l.all<billboardBar>();
    ASSERT_EQ(bars.size(), l.all<EnemyHealth>().size()) << "one bar for every animal";
    SceneObject* camera = l.world.findByPath("/CameraRig");
    ASSERT_NE(camera, nullptr);
    for (SceneObject* bar : bars) {
        SCOPED_TRACE(bar->path());
        EXPECT_GT(std::abs(glm::dot(bar->rotation(), camera->rotation())), 0.9999f);
        // The animal's health object writes into this bar.
        const auto* health = bar->parent()->findChild("Health")->getComponent<EnemyHealth>();
        ASSERT_NE(health, nullptr);
        EXPECT_EQ(health->Slider.get(), bar->getComponent<Slider>());
        EXPECT_FLOAT_EQ(bar->getComponent<Slider>()->normalizedValue(), 1.0f);
    }
}

TEST(ShippedAnimals, APawHitShortensTheBarAndAKillHidesIt) {
    // Level 3: a deer wanders near the start; one paw hit takes half its health.
    ShippedLevel l(3);
    l.startTask();
    SceneObject* deer = l.world.findByPath("/Levels/Level3/Animals/Deer0");
    SceneObject* wolf = GamePlayReferences::Instance->Player.get();
    ASSERT_NE(deer, nullptr);
    ASSERT_NE(wolf, nullptr);
    SceneObject* bar = deer->findChild("HealthBar");
    const auto* fill = bar->findChild("Fill")->getComponent<MeshRenderer>();
    const float full = bar->getComponent<WorldBar>()->width();
    EXPECT_NEAR(fill->size().x, full, 1e-4);

    auto strike = [&] {
        // The wolf faces +z with its paw (0.9 m ahead) inside the deer's health volume.
        wolf->setRotation(Quat(1, 0, 0, 0));
        wolf->setPosition(deer->position() - Vec3(0, 0, 0.9f));
        l.world.step(1.0 / 60.0);
        ASSERT_TRUE(wolf->getComponent<AnimalCharacter>()->attack());
        l.seconds(0.8);
    };
    strike();
    const auto* health = deer->findChild("Health")->getComponent<EnemyHealth>();
    ASSERT_EQ(health->Health, 50);
    EXPECT_NEAR(fill->size().x, full * 0.5f, 1e-4);
    // The left end stays put: the bar shrinks towards it.
    EXPECT_NEAR(fill->offset().x, -full * 0.25f, 1e-4);
    EXPECT_TRUE(bar->activeInHierarchy());
    strike();
    EXPECT_TRUE(health->isDead);
    EXPECT_FALSE(bar->activeInHierarchy());
}

TEST(ShippedAnimals, TheWolfLiesAtRestUntilItsTaskStarts) {
    ShippedLevel l(2);
    SceneObject* body = GamePlayReferences::Instance->Player.get()->findChild("Body");
    const float standing = 0.72f;  // the grey wolf's body centre, standing
    l.seconds(1);
    EXPECT_NEAR(body->localPosition().y, standing - 0.5f, 0.05f) << "lying through the story";
    l.startTask();
    EXPECT_NEAR(body->localPosition().y, standing, 0.05f) << "up once the task runs";
}

TEST(ShippedAnimals, TheHudShowsThePortraitOfTheWolfPlayed) {
    for (auto [wolf, sprite] : {std::pair{1, "wolf_brown"}, std::pair{3, "wolf_black"}}) {
        ShippedLevel l(1, wolf);
        EXPECT_EQ(GamePlayReferences::Instance->Player.get()->path(),
                  "/Wolves/Wolf" + std::to_string(wolf));
        EXPECT_EQ(l.world.findByPath("/Canvas/HUD/HealthBar/Icon")->getComponent<Image>()->sprite(),
                  sprite);
    }
}

TEST(ShippedAnimals, APursuersJawsAreLiveOnlyAroundItsStrike) {
    // Level 7: a boar of the whole level hunts the wolf.
    ShippedLevel l(7);
    const auto pursuers = l.all<AttackTriggerToggle>();
    ASSERT_EQ(pursuers.size(), 1u);
    SceneObject* boar = pursuers[0];
    auto* jaws = boar->findChild("Jaws")->getComponent<BoxCollider>();
    ASSERT_EQ(boar->getComponent<AttackTriggerToggle>()->attackTriggers.size(), 1u);
    EXPECT_EQ(boar->getComponent<AttackTriggerToggle>()->attackTriggers[0].get(), &jaws->object());
    EXPECT_FALSE(jaws->enabled());
    // Held still, so only the strike plays: no wandering or chasing picks another clip.
    boar->getComponent<Enemy>()->setEnabled(false);
    boar->getComponent<FollowPlayer>()->setEnabled(false);
    // The strike clip opens the jaws at 0.28 s and closes them at 0.56 s.
    boar->getComponent<Animation>()->play("Attack");
    l.seconds(0.4);
    EXPECT_TRUE(jaws->enabled());
    l.seconds(0.3);
    EXPECT_FALSE(jaws->enabled());
}

}  // namespace
}  // namespace tp
