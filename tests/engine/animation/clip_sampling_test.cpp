#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/clip.h"
#include "engine/animation/pose.h"
#include "tests/engine/animation/animation_scene.h"

namespace tp {
namespace {

using animation_test::angleBetween;
using animation_test::expectNear;

// Keys at 0.5, 1 and 2 seconds with x values 1, 3 and 5, in a clip 2.5 seconds long: a
// stretch before the first key and one after the last.
Clip threeKeyClip(bool loop) {
    Clip clip;
    clip.name = "probe";
    clip.length = 2.5f;
    clip.loop = loop;
    Track track;
    track.keys = {{0.5f, {1, 0, 0}}, {1.0f, {3, 0, 0}}, {2.0f, {5, 10, -5}}};
    clip.tracks.push_back(track);
    return clip;
}

struct SampleCase {
    double playback;  // seconds since the clip started
    float looped;     // x sampled when the clip loops
    float clamped;    // x sampled when it holds its end
};

TEST(ClipSampling, KeysInterpolateLinearlyAndHoldBeyondTheEnds) {
    const SampleCase cases[] = {
        {-1.0, 1, 1},    // before the start counts as the start
        {0.0, 1, 1},     // before the first key: the first key's value
        {0.25, 1, 1},    //
        {0.5, 1, 1},     // on a key
        {0.75, 2, 2},    // halfway between keys
        {1.5, 4, 4},     //
        {2.0, 5, 5},     // the last key
        {2.25, 5, 5},    // after the last key: its value
        {2.5, 1, 5},     // the end: a loop is back at its start, a clamp holds the end
        {3.25, 2, 5},    // second pass, between keys
        {5.0, 1, 5},     // exactly two lengths
        {100.75, 2, 5},  // many passes later
    };
    const Clip looped = threeKeyClip(true);
    const Clip clamped = threeKeyClip(false);
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.playback << " s");
        EXPECT_NEAR(sampleTrack(looped.tracks[0], clipTime(looped, c.playback)).x, c.looped, 1e-4);
        EXPECT_NEAR(sampleTrack(clamped.tracks[0], clipTime(clamped, c.playback)).x, c.clamped,
                    1e-4);
    }
    // Every component of a value is interpolated, not only x.
    expectNear(sampleTrack(looped.tracks[0], 1.5f), {4, 5, -2.5f});
}

TEST(ClipSampling, ASingleKeyHoldsItsValueEverywhere) {
    Track track;
    track.keys = {{0.3f, {2, 4, 6}}};
    for (float t : {0.0f, 0.3f, 9.0f})
        expectNear(sampleTrack(track, t), {2, 4, 6});
}

TEST(ClipSampling, PosesLeavePartsAClipDoesNotMoveAtRestAndBlendAlongTheShortArc) {
    // Target 0 rotates, target 1 moves, target 2 belongs to the set but not to this clip.
    Clip clip;
    clip.length = 1;
    Track turn;
    turn.target = 0;
    turn.property = TrackProperty::Rotation;
    turn.keys = {{0, {0, 0, 0}}, {1, {0, 90, 0}}};
    Track move;
    move.target = 1;
    move.property = TrackProperty::Position;
    move.keys = {{0, {0, 0, 0}}, {1, {0, 0, 2}}};
    clip.tracks = {turn, move};

    std::vector<PartPose> pose(3);
    pose[2].offset = {9, 9, 9};  // stale values from an earlier sample must not survive
    samplePose(clip, 0.5f, pose);
    EXPECT_NEAR(angleBetween(pose[0].rotation, quatFromEuler({0, 45, 0})), 0, 1e-2);
    expectNear(pose[1].offset, {0, 0, 1});
    expectNear(pose[2].offset, {0, 0, 0});
    expectNear(pose[2].scale, {1, 1, 1});

    // Halfway from a quarter turn one way to a quarter turn the other is straight ahead; from
    // 170 to -170 degrees the short way passes 180, not 0.
    std::vector<PartPose> from(2), to(2), out(2);
    from[0].rotation = quatFromEuler({0, 90, 0});
    to[0].rotation = quatFromEuler({0, -90, 0});
    from[1].rotation = quatFromEuler({0, 170, 0});
    to[1].rotation = quatFromEuler({0, -170, 0});
    from[0].offset = {0, 0, 0};
    to[0].offset = {2, 4, 0};
    blendPoses(from, to, 0.5f, out);
    EXPECT_NEAR(angleBetween(out[0].rotation, Quat{1, 0, 0, 0}), 0, 1e-2);
    EXPECT_NEAR(angleBetween(out[1].rotation, quatFromEuler({0, 180, 0})), 0, 1e-2);
    expectNear(out[0].offset, {1, 2, 0});
    // Weights outside 0..1 are clamped.
    blendPoses(from, to, 3.0f, out);
    expectNear(out[0].offset, {2, 4, 0});
}

}  // namespace
}  // namespace tp
