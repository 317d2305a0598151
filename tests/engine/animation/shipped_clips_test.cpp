#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/clip_reader.h"
#include "tests/engine/animation/animation_scene.h"
#include "tests/support/log_capture.h"

namespace tp {
namespace {

using test::LogCapture;

const char* const kKinds[] = {"deer", "boar", "hare", "wolf", "bear"};
const char* const kParts[] = {"Body", "Head", "LegFL", "LegFR", "LegBL", "LegBR", "Tail"};
const char* const kClips[] = {"idle", "walk", "run", "Attack", "hurt", "death"};

std::string clipFile(const std::string& kind) {
    return std::string(TP_CONTENT_DIR) + "/animation/" + kind + ".json";
}

TEST(ShippedClips, EveryKindLoadsWithTheSixClipsOnTheModelsParts) {
    for (const std::string kind : kKinds) {
        SCOPED_TRACE(kind);
        auto read = readClipSet(clipFile(kind));
        ASSERT_TRUE(read) << read.error().message;
        const ClipSet& set = read.value();
        // The player's wolf also lies at rest before its first task: one more clip, looping.
        const bool wolf = kind == "wolf";
        ASSERT_EQ(set.clips.size(), wolf ? 7u : 6u);
        if (wolf) {
            EXPECT_EQ(set.clips[6].name, "rest");
            EXPECT_TRUE(set.clips[6].loop);
        }
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(set.clips[i].name, kClips[i]);
            // Gaits and idling loop; a strike, a flinch and a fall play once and hold.
            EXPECT_EQ(set.clips[i].loop, i < 3) << kClips[i];
        }
        ASSERT_EQ(set.targets.size(), 7u);
        for (const TrackTarget& target : set.targets)
            EXPECT_NE(std::find(std::begin(kParts), std::end(kParts), target.path),
                      std::end(kParts))
                << target.path;
    }
}

// What a pursuer's strike events reach: the attack clip opens and closes the jaws once each,
// and switches the jaws' collider on before the bite and off after it.
class StrikeReceiver : public Component {
  public:
    int opened = 0;
    int closed = 0;
    std::vector<std::string> order;
    static void describe(TypeBuilder<StrikeReceiver>& t) {
        t.method("TriggerEnable", &StrikeReceiver::open)
            .method("TriggerDisabled", &StrikeReceiver::close)
            .method("enableCollider", &StrikeReceiver::colliderOn)
            .method("disableCollider", &StrikeReceiver::colliderOff);
    }

  private:
    void open() {
        ++opened;
        order.push_back("open");
    }
    void close() {
        ++closed;
        order.push_back("close");
    }
    void colliderOn() { order.push_back("collider on"); }
    void colliderOff() { order.push_back("collider off"); }
};

// The model as the clips expect it: the seven parts under the animated object, at rest.
SceneObject* buildModel(World& world, const std::string& kind) {
    SceneObject* root = world.createObject(kind);
    for (const char* part : kParts)
        world.createObject(part, root)->setLocalPosition({0, 0.5f, 0});
    return root;
}

// Where a leg's foot points along the body (+z forward), as the clip turns it.
float footForward(SceneObject* root, const char* leg) {
    return (root->findChild(leg)->localRotation() * Vec3{0, -1, 0}).z;
}

TEST(ShippedClips, EachClipPlaysOnAModelLegsSwingInPairsAndDeathEndsOnTheSide) {
    registerAnimationTypes();
    types().add<StrikeReceiver>("StrikeReceiver");
    setAnimationContentDir(TP_CONTENT_DIR);
    for (const std::string kind : kKinds) {
        SCOPED_TRACE(kind);
        LogCapture log(LogLevel::Warning);
        World world;
        SceneObject* root = buildModel(world, kind);
        auto* strikes = root->addComponent<StrikeReceiver>();
        auto* animation = root->addComponent<Animation>();
        animation->setClips("animation/" + kind + ".json");
        world.step(0);
        EXPECT_EQ(animation->current(), "idle") << "plays the first clip by itself";
        const ClipSet* set = animation->clipSet();
        ASSERT_NE(set, nullptr);

        for (const char* gait : {"walk", "run"}) {
            // A quarter into the stride the legs are at their widest: two swing forward and two
            // back, by the same angle.
            animation->play(gait);
            world.step(set->find(gait)->length / 4);
            std::vector<float> feet;
            for (const char* leg : {"LegFL", "LegFR", "LegBL", "LegBR"})
                feet.push_back(footForward(root, leg));
            std::sort(feet.begin(), feet.end());
            EXPECT_NEAR(feet[0], feet[1], 1e-3) << gait;
            EXPECT_NEAR(feet[2], feet[3], 1e-3) << gait;
            EXPECT_NEAR(feet[0], -feet[3], 1e-3) << gait;
            EXPECT_GT(feet[3], 0.2f) << gait;
        }

        for (const char* clip : kClips) {
            animation->play(clip);
            const double length = set->find(clip)->length;
            for (double t = 0; t < length + 0.1; t += 1.0 / 30)
                world.step(1.0 / 30);
        }
        // The death clip rolls the body a quarter turn onto its side and lowers it.
        SceneObject* body = root->findChild("Body");
        const Vec3 up = body->localRotation() * Vec3{0, 1, 0};
        EXPECT_NEAR(up.y, 0, 0.02);
        EXPECT_LT(body->localPosition().y, 0.5f);
        EXPECT_EQ(animation->current(), "death");
        EXPECT_FALSE(animation->isPlaying("death"));
        EXPECT_EQ(strikes->opened, 1);
        EXPECT_EQ(strikes->closed, 1);
        EXPECT_EQ(strikes->order,
                  (std::vector<std::string>{"collider on", "open", "close", "collider off"}));
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
}

}  // namespace
}  // namespace tp
