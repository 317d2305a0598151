// What the physics glue tests share: a world with a real Bullet physics world attached, scene
// loading from the fixtures folder or from text, and a component that records the contacts
// its object hears.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backends/bullet_physics/bullet_physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/register_physics.h"
#include "engine/type_builder.h"
#include "engine/world.h"
#include "tests/support/scene_loading.h"

namespace tp::physics_test {

// One contact as a component heard it.
struct Heard {
    World::ContactKind kind;
    std::string otherTag;
    std::string otherName;
    bool operator==(const Heard&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Heard& heard) {
    const char* kinds[] = {"enter", "exit", "collision"};
    return out << kinds[static_cast<int>(heard.kind)] << " " << heard.otherTag << " "
               << heard.otherName;
}

inline Heard enter(std::string tag, std::string name) {
    return {World::ContactKind::TriggerEnter, std::move(tag), std::move(name)};
}
inline Heard exit(std::string tag, std::string name) {
    return {World::ContactKind::TriggerExit, std::move(tag), std::move(name)};
}

// Records trigger contacts (collisions only when asked, as the ground makes many). With
// destroyOnEnter it destroys the other object at once from inside the callback, the harshest
// thing a handler can do.
class ContactProbe : public Component {
  public:
    std::vector<Heard> heard;
    bool recordCollisions = false;
    bool destroyOnEnter = false;

    static void describe(TypeBuilder<ContactProbe>& t) {
        t.field("recordCollisions", &ContactProbe::recordCollisions)
            .field("destroyOnEnter", &ContactProbe::destroyOnEnter);
    }

  protected:
    void onTriggerEnter(const Contact& c) override {
        heard.push_back({World::ContactKind::TriggerEnter, c.otherTag, c.otherName});
        if (destroyOnEnter) world().destroyImmediate(c.other);
    }
    void onTriggerExit(const Contact& c) override {
        heard.push_back({World::ContactKind::TriggerExit, c.otherTag, c.otherName});
    }
    void onCollision(const Contact& c) override {
        if (recordCollisions)
            heard.push_back({World::ContactKind::Collision, c.otherTag, c.otherName});
    }
};

inline void registerTypes() {
    registerPhysicsTypes();
    types().add<ContactProbe>("ContactProbe");
}

// Loads scene text or a scene file from the fixtures folder into the world; "" on success,
// else the loader's error.
inline std::string loadSceneText(World& world, std::string_view json,
                                 std::string label = "physics_test.json") {
    registerTypes();
    return test::loadSceneText(world, json, std::move(label));
}

inline std::string loadFixture(World& world, const std::string& name) {
    registerTypes();
    return test::loadSceneFile(world, std::string(TP_TEST_FIXTURES) + "/" + name);
}

// Bullet made current for the test's lifetime, and a world with the physics hook. Members are
// destroyed in reverse: the world lets go of its colliders while Bullet is still alive.
class PhysicsSceneTest : public ::testing::Test {
  protected:
    PhysicsSceneTest() { attachPhysics(world); }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world.step(1.0 / 60.0);
    }
    SceneObject* find(std::string_view path) const { return world.findByPath(path); }

    BulletPhysics physics;
    PhysicsWorldScope scope{physics};
    World world;
};

}  // namespace tp::physics_test
