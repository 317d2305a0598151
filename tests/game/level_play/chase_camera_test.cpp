// The gameplay camera's orbit, zoom and clearance: on a small scene with a wall behind the
// player (real physics), and on the shipped gameplay scene, where the wolf runs along a tree
// line and into the forest while the camera is turned around it.
#include "engine/render/chase_camera.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "apps/common/component_types.h"
#include "backends/bullet_physics/bullet_physics.h"
#include "backends/detour_navigation/detour_navigation.h"
#include "backends/null_audio/null_audio.h"
#include "backends/sqlite_store/sqlite_store.h"
#include "engine/audio_listener.h"
#include "engine/audio_source.h"
#include "engine/input/current_joystick.h"
#include "engine/input/input_joystick.h"
#include "engine/navigation/current_navigation.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/physics_system.h"
#include "engine/ui/button.h"
#include "engine/world.h"
#include "game/front_end/level_selection.h"
#include "game/level_play/game_play_references.h"
#include "game/level_play/timer.h"
#include "game/saved_state/game_prefs.h"
#include "tests/support/scene_loading.h"
#include "tests/support/shipped_level.h"

namespace tp {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Metres from the point to the nearest solid collider that is not an animal, looking along
// the 26 directions of a cube's faces, edges and corners, up to a metre out.
float clearance(const Vec3& point) {
    float nearest = 1.0f;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
                if (x == 0 && y == 0 && z == 0) continue;
                const auto hit = raycast(point, Vec3(x, y, z), 1.0f);
                if (!hit) continue;
                const SceneObject* what = hitObject(*hit);
                if (what != nullptr && what->getComponent<CharacterMover>() != nullptr) continue;
                nearest = std::min(nearest, hit->distance);
            }
    return nearest;
}

// Whether a solid collider (not an animal) lies on the straight way between two points: the
// camera would be looking out of it.
bool blocked(const Vec3& from, const Vec3& to) {
    const auto hit = raycast(from, to - from, glm::distance(from, to));
    if (!hit) return false;
    const SceneObject* what = hitObject(*hit);
    return what == nullptr || what->getComponent<CharacterMover>() == nullptr;
}

class ChaseCameraTest : public ::testing::Test {
  public:
    // The player at the origin facing +z, the resting view at (0, 3.5, -7); wall (when given)
    // is a box's fields, placed at wallAt.
    void load(const std::string& wall = "", Vec3 wallAt = {0, 0, 0}) {
        registerAllComponentTypes();
        attachPhysics(world);
        ChaseCamera::setSettings({});
        // The input of the next frame, written after the world clears the last one's.
        world.addHook(World::Phase::PreFrame, [this] {
            world.input().look = look;
            world.input().zoom = zoom;
            look = {0, 0};
            zoom = 0;
        });
        std::string text = R"({"objects": [
          {"name": "Player", "tag": "Player"},
          {"name": "Rig", "tag": "MainCamera",
           "components": [{"type": "Camera"}, {"type": "ChaseCamera"}]})";
        if (!wall.empty())
            text += R"(, {"name": "Wall", "transform": {"position": [)" + std::to_string(wallAt.x) +
                    "," + std::to_string(wallAt.y) + "," + std::to_string(wallAt.z) +
                    R"(]}, "components": [{"type": "BoxCollider", "fields": {)" + wall + "}}]}";
        text += "]}";
        ASSERT_EQ(test::loadSceneText(world, text, "camera.json"), "");
        rig = world.findByPath("/Rig");
        player = world.findByPath("/Player");
        chase = rig->getComponent<ChaseCamera>();
        step();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world.step(kFrame);
    }
    Vec3 head() const { return player->position() + Vec3{0, 1, 0}; }
    Vec2 look{0, 0};
    float zoom = 0;

    BulletPhysics physics;
    PhysicsWorldScope physicsScope{physics};
    World world;
    SceneObject* rig = nullptr;
    SceneObject* player = nullptr;
    ChaseCamera* chase = nullptr;
};

TEST_F(ChaseCameraTest, WithoutInputTheViewRestsBehindThePlayer) {
    load();
    EXPECT_NEAR(rig->position().x, 0, 1e-4);
    EXPECT_NEAR(rig->position().y, 3.5, 1e-4);
    EXPECT_NEAR(rig->position().z, -7, 1e-4);
}

TEST_F(ChaseCameraTest, OrbitAndZoomKeepToTheirLimits) {
    load();
    // A quarter turn right puts the camera on the player's left (-x), same distance.
    look = {90, 0};
    step();
    EXPECT_NEAR(chase->orbitYaw(), 90, 1e-3);
    EXPECT_NEAR(rig->position().x, -7, 1e-3);
    EXPECT_NEAR(rig->position().z, 0, 1e-3);
    // Yaw wraps; pitch and zoom stop at their limits, however far they are pushed.
    struct Case {
        Vec2 look;
        float zoom;
        float yaw, pitch, scale;
    };
    const std::array<Case, 4> cases{{
        {{270, 500}, 0, 0, ChaseCamera::kMaxPitch, 1},
        {{0, -900}, 0, 0, ChaseCamera::kMinPitch, 1},
        {{0, 0}, 50, 0, ChaseCamera::kMinPitch, ChaseCamera::kMinZoom},
        {{0, 0}, -50, 0, ChaseCamera::kMinPitch, ChaseCamera::kMaxZoom},
    }};
    for (const Case& c : cases) {
        look = c.look;
        zoom = c.zoom;
        step();
        EXPECT_NEAR(chase->orbitYaw(), c.yaw, 1e-3);
        EXPECT_NEAR(chase->orbitPitch(), c.pitch, 1e-3);
        EXPECT_NEAR(chase->zoom(), c.scale, 1e-4);
        const float rest = std::sqrt(7.0f * 7.0f + 3.5f * 3.5f);
        EXPECT_NEAR(glm::distance(rig->position(), player->position()), rest * c.scale, 1e-2);
    }
}

TEST_F(ChaseCameraTest, SettingsScaleAndInvertTheOrbit) {
    load();
    ChaseCamera::setSettings({.recentre = true, .invertY = true, .sensitivity = 0.5f});
    look = {40, 20};
    step();
    EXPECT_NEAR(chase->orbitYaw(), 20, 1e-3);
    EXPECT_NEAR(chase->orbitPitch(), -10, 1e-3);
    // The held right stick turns at its rate on scaled time.
    world.input().lookStick = {1, 0};
    step(30);
    EXPECT_NEAR(chase->orbitYaw(), 20 + 0.5f * ChaseCamera::kStickDegreesPerSecond * 0.5f, 0.1);
    world.input().lookStick = {0, 0};
    ChaseCamera::setSettings({});
}

// The orbit left after a quarter turn of 60 degrees, two seconds standing and three seconds
// running at 5 m/s with the look left alone.
float orbitAfterARun(ChaseCameraTest& t, bool recentre) {
    ChaseCamera::setSettings({.recentre = recentre});
    t.look = {60, 0};
    t.step();
    t.step(120);
    EXPECT_NEAR(t.chase->orbitYaw(), 60, 1e-3) << "standing still the orbit holds";
    for (int i = 0; i < 180; ++i) {
        t.player->setPosition(t.player->position() + Vec3{0, 0, 5 * kFrame});
        t.step();
    }
    const float yaw = t.chase->orbitYaw();
    ChaseCamera::setSettings({});
    return yaw;
}

TEST_F(ChaseCameraTest, RecentresWhileThePlayerRuns) {
    load();
    EXPECT_LT(std::abs(orbitAfterARun(*this, true)), 5);
}

TEST_F(ChaseCameraTest, KeepsTheOrbitWhenRecentringIsOff) {
    load();
    EXPECT_NEAR(orbitAfterARun(*this, false), 60, 1e-3);
}

TEST_F(ChaseCameraTest, PullsInAtOnceBeforeAWallAndEasesBackOut) {
    // A wall 4 m behind the player, across the whole view.
    load(R"("size": [40, 20, 1])", {0, 0, -4});
    const float rest = std::sqrt(7.0f * 7.0f + 2.5f * 2.5f);
    EXPECT_LT(chase->boom(), rest - 2);
    EXPECT_GT(rig->position().z, -3.5f + ChaseCamera::kNearLimit) << "in front of the wall";
    EXPECT_FALSE(blocked(head(), rig->position()));
    EXPECT_GE(clearance(rig->position()), ChaseCamera::kNearLimit);
    // The wall goes: the boom grows back at its easing rate, not in one jump.
    world.destroy(world.findByPath("/Wall"));
    step();  // the collider leaves the physics world
    const float pulled = chase->boom();
    step();
    EXPECT_NEAR(chase->boom(), pulled + ChaseCamera::kEaseOutRate * kFrame, 1e-3);
    step(240);
    EXPECT_NEAR(chase->boom(), rest, 1e-2);
}

// The shipped level with its task started, the camera turned by `look` each frame.
class ShippedLevel : public test::ShippedLevel {
  public:
    // prefs, when given, writes settings before the scene loads.
    explicit ShippedLevel(int level, const std::function<void()>& prefs = {})
        : test::ShippedLevel(level, 0, prefs) {
        world.addHook(World::Phase::PreFrame, [this] {
            world.input().look = look;
            look = {0, 0};
        });
        startTask();
    }

    InputJoystick stick{world};
    JoystickScope stickScope{stick};
    Vec2 look{0, 0};
};

TEST(ChaseCameraShipped, TheLevelTakesTheStoredCameraSettings) {
    {
        ShippedLevel l(1);
        EXPECT_TRUE(ChaseCamera::settings().recentre);
        EXPECT_FALSE(ChaseCamera::settings().invertY);
        EXPECT_FLOAT_EQ(ChaseCamera::settings().sensitivity, 1.0f);
    }
    {
        ShippedLevel l(1, [] {
            GamePrefs::SetCameraRecentre(1);
            GamePrefs::SetCameraInvert(2);
            GamePrefs::SetCameraSensitivity(50);
        });
        EXPECT_FALSE(ChaseCamera::settings().recentre);
        EXPECT_TRUE(ChaseCamera::settings().invertY);
        EXPECT_FLOAT_EQ(ChaseCamera::settings().sensitivity, 0.5f);
    }
    ChaseCamera::setSettings({});
}

TEST(ChaseCameraShipped, KeepsClearOfTreesAlongATreeLineAndThroughTheForest) {
    // Level 6: the wolf starts in a clearing by a pine wood. It runs ahead, then turns along
    // the wood's edge and into it, while the camera is swung around it.
    ShippedLevel l(6);
    SceneObject* wolf = GamePlayReferences::Instance->Player.get();
    SceneObject* camera = l.world.findByPath("/CameraRig");
    ASSERT_NE(wolf, nullptr);
    ASSERT_NE(camera, nullptr);
    const auto* chase = camera->getComponent<ChaseCamera>();
    ASSERT_NE(chase, nullptr);
    struct Leg {
        Vec2 stick;
        float lookPerFrame;
        double seconds;
    };
    const std::array<Leg, 5> legs{{
        {{0, 1}, 0, 4},
        {{1, 0.3f}, 1.5f, 5},
        {{-1, 0.6f}, -2, 5},
        {{0.4f, 1}, 3, 5},
        {{-0.5f, -1}, 0, 5},
    }};
    const Vec3 start = wolf->position();
    float worst = 1;
    int frames = 0, pulledIn = 0;
    for (const Leg& leg : legs) {
        for (int i = 0; i < static_cast<int>(leg.seconds * 60); ++i) {
            l.world.input().joystick = leg.stick;
            l.look = {leg.lookPerFrame, 0};
            l.world.step(kFrame);
            const Vec3 eye = camera->position();
            worst = std::min(worst, clearance(eye));
            EXPECT_FALSE(blocked(wolf->position() + Vec3{0, 1, 0}, eye))
                << "the camera looks out of a collider at frame " << frames << " boom "
                << chase->boom() << " what " << [&] {
                       const Vec3 h = wolf->position() + Vec3{0, 1, 0};
                       auto hit = raycast(h, eye - h, glm::distance(h, eye));
                       auto* o = hit ? hitObject(*hit) : nullptr;
                       return (o ? o->path() : std::string("?")) + " at " +
                              std::to_string(hit ? hit->distance : -1) + " of " +
                              std::to_string(glm::distance(h, eye));
                   }();
            const float rest = glm::distance(eye, wolf->position() + Vec3{0, 1, 0});
            if (chase->boom() < std::sqrt(7.0f * 7.0f + 2.5f * 2.5f) - 0.5f && rest > 0) ++pulledIn;
            ++frames;
        }
    }
    l.world.input().joystick = {0, 0};
    EXPECT_GE(worst, ChaseCamera::kNearLimit);
    EXPECT_GT(glm::distance(start, wolf->position()), 20) << "the wolf ran";
    EXPECT_GT(pulledIn, 10) << "the run never brought a tree between the wolf and the camera";
}

}  // namespace
}  // namespace tp
