#include "backends/null_audio/null_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/log.h"

namespace tp {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Collects the warnings logged while alive.
class WarningLog {
  public:
    WarningLog()
        : id_(addLogSink([this](LogLevel level, std::string_view text) {
              if (level == LogLevel::Warning) lines.emplace_back(text);
          })) {}
    ~WarningLog() { removeLogSink(id_); }
    std::vector<std::string> lines;

  private:
    int id_;
};

void runFrames(NullAudio& audio, int frames) {
    for (int i = 0; i < frames; ++i)
        audio.update(kFrame);
}

struct HearingCase {
    const char* what;
    bool playing;
    bool listenerPaused;
    bool ignoresPause;
    float volume;
    bool heard;
    bool advances;
};

class Hearing : public ::testing::TestWithParam<HearingCase> {};

TEST_P(Hearing, FollowsPlayingVolumeAndTheListenerPause) {
    const HearingCase& c = GetParam();
    NullAudio audio;
    audio.registerClip("theme", 10.0);
    SourceId s = audio.createSource("/Music");
    audio.setClip(s, "theme");
    audio.setVolume(s, c.volume);
    audio.setIgnoreListenerPause(s, c.ignoresPause);
    if (c.playing) audio.play(s);
    audio.setListenerPaused(c.listenerPaused);
    audio.update(0.5);

    EXPECT_EQ(audio.isHeard(s), c.heard) << c.what;
    EXPECT_EQ(audio.playbackSeconds(s) > 0, c.advances) << c.what;
    // The pause holds a source; it never stops it.
    EXPECT_EQ(audio.isPlaying(s), c.playing) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Hearing,
    ::testing::Values(
        // what, playing, listener paused, ignores pause, volume -> heard, advances
        HearingCase{"plain playing source", true, false, false, 1.0f, true, true},
        HearingCase{"music switched off: silent but keeps its place", true, false, false, 0.0f,
                    false, true},
        HearingCase{"quiet but audible", true, false, false, 0.05f, true, true},
        HearingCase{"pause-immune source without a pause", true, false, true, 1.0f, true, true},
        HearingCase{"paused by the listener", true, true, false, 1.0f, false, false},
        HearingCase{"paused by the listener at volume 0", true, true, false, 0.0f, false, false},
        HearingCase{"ignores the pause: goes on and is heard", true, true, true, 1.0f, true, true},
        HearingCase{"ignores the pause but is switched off", true, true, true, 0.0f, false, true},
        HearingCase{"stopped source", false, false, false, 1.0f, false, false},
        HearingCase{"stopped source ignoring the pause", false, true, true, 1.0f, false, false}));

TEST(NullAudio, ClipEndStopsAfterItsLengthAndLoopsKeepGoing) {
    NullAudio audio;
    audio.registerClip("bark", 1.0);
    SourceId once = audio.createSource("/Once");
    SourceId looped = audio.createSource("/Looped");
    for (SourceId s : {once, looped}) {
        audio.setClip(s, "bark");
        audio.play(s);
    }
    audio.setLoop(looped, true);

    runFrames(audio, 59);
    EXPECT_TRUE(audio.isPlaying(once));
    runFrames(audio, 1);  // sixty frames of 1/60 s: exactly the clip's length
    EXPECT_FALSE(audio.isPlaying(once));
    EXPECT_FALSE(audio.isHeard(once));
    EXPECT_EQ(audio.playbackSeconds(once), 0.0);

    EXPECT_TRUE(audio.isPlaying(looped));
    EXPECT_NEAR(audio.playbackSeconds(looped), 0.0, 1e-6);
    audio.update(2.25);  // one long step passes the end twice more
    EXPECT_TRUE(audio.isPlaying(looped));
    EXPECT_NEAR(audio.playbackSeconds(looped), 0.25, 1e-9);
}

TEST(NullAudio, ListenerPauseHoldsASourceWhereItWas) {
    NullAudio audio;
    audio.registerClip("theme", 1.0);
    SourceId s = audio.createSource("/Music");
    audio.setClip(s, "theme");
    audio.play(s);
    runFrames(audio, 30);
    const double before = audio.playbackSeconds(s);
    EXPECT_NEAR(before, 0.5, 1e-9);

    audio.setListenerPaused(true);
    runFrames(audio, 600);
    EXPECT_TRUE(audio.isPlaying(s));
    EXPECT_FALSE(audio.isHeard(s));
    EXPECT_EQ(audio.playbackSeconds(s), before);

    audio.setListenerPaused(false);
    EXPECT_TRUE(audio.isHeard(s));
    runFrames(audio, 29);
    EXPECT_TRUE(audio.isPlaying(s));
    runFrames(audio, 1);
    EXPECT_FALSE(audio.isPlaying(s));
}

TEST(NullAudio, PlayRestartsAndStopRewinds) {
    NullAudio audio;
    audio.registerClip("howl", 2.0);
    SourceId s = audio.createSource("/Wolf");
    audio.setClip(s, "howl");
    audio.play(s);
    audio.update(1.5);
    audio.play(s);
    EXPECT_EQ(audio.playbackSeconds(s), 0.0);
    audio.update(1.5);
    EXPECT_TRUE(audio.isPlaying(s)) << "the restart gives the clip its whole length again";
    audio.stop(s);
    EXPECT_FALSE(audio.isPlaying(s));
    EXPECT_EQ(audio.playbackSeconds(s), 0.0);
    audio.update(5.0);
    EXPECT_EQ(audio.playbackSeconds(s), 0.0);
}

TEST(NullAudio, ClipLengthIsTakenWhenPlayStarts) {
    NullAudio audio;
    SourceId s = audio.createSource("/Wolf");
    audio.setClip(s, "howl");
    audio.registerClip("howl", 3.0);
    audio.play(s);
    audio.registerClip("howl", 0.5);  // the next play() uses the new length
    audio.setClip(s, "other");        // and a new clip waits for the next play() too
    audio.update(2.0);
    EXPECT_TRUE(audio.isPlaying(s));
    audio.update(1.0);
    EXPECT_FALSE(audio.isPlaying(s));
    EXPECT_EQ(audio.clip(s), "other");
}

TEST(NullAudio, UnknownClipPlaysOneSecondAndWarnsOncePerName) {
    WarningLog log;
    NullAudio audio;
    SourceId a = audio.createSource("/A");
    SourceId b = audio.createSource("/B");
    audio.setClip(a, "missing");
    audio.setClip(b, "missing");
    audio.play(a);
    audio.play(b);
    audio.play(a);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("'missing'"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("/A"), std::string::npos) << log.lines[0];

    audio.setClip(b, "also missing");
    audio.play(b);
    EXPECT_EQ(log.lines.size(), 2u);

    audio.update(NullAudio::kDefaultClipSeconds - 0.01);
    EXPECT_TRUE(audio.isPlaying(a));
    audio.update(0.01);
    EXPECT_FALSE(audio.isPlaying(a));
    EXPECT_FALSE(audio.isPlaying(b));
}

struct BadVolumeCase {
    float given;
    float kept;
};

TEST(NullAudio, VolumeOutsideTheRangeIsClampedAndLoggedOnce) {
    WarningLog log;
    NullAudio audio;
    SourceId s = audio.createSource("/S");
    for (BadVolumeCase c :
         {BadVolumeCase{0.25f, 0.25f}, BadVolumeCase{1.5f, 1.0f}, BadVolumeCase{-0.5f, 0.0f},
          BadVolumeCase{NAN, 0.0f}, BadVolumeCase{INFINITY, 1.0f}}) {
        audio.setVolume(s, c.given);
        EXPECT_EQ(audio.volume(s), c.kept) << c.given;
    }
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(NullAudio, BadTimeStepsAndClipLengthsAreSafe) {
    WarningLog log;
    NullAudio audio;
    audio.registerClip("zero", 0.0);
    audio.registerClip("nan", NAN);
    EXPECT_EQ(audio.clipSeconds("zero"), NullAudio::kDefaultClipSeconds);
    EXPECT_EQ(audio.clipSeconds("nan"), NullAudio::kDefaultClipSeconds);
    EXPECT_EQ(audio.clipSeconds("never"), std::nullopt);

    SourceId s = audio.createSource("/S");
    audio.setClip(s, "zero");
    audio.setLoop(s, true);
    audio.play(s);
    audio.update(-1.0);
    audio.update(NAN);
    audio.update(INFINITY);
    EXPECT_EQ(audio.playbackSeconds(s), 0.0);
    audio.update(0.25);
    EXPECT_NEAR(audio.playbackSeconds(s), 0.25, 1e-12);
    EXPECT_EQ(log.lines.size(), 2u);  // one for the clip lengths, one for the time steps
}

TEST(NullAudio, StaleHandlesAreSafeAndNeverReachANewerSource) {
    NullAudio audio;
    EXPECT_FALSE(audio.isPlaying(SourceId{}));
    SourceId old = audio.createSource("/Old");
    audio.destroySource(old);
    audio.destroySource(old);
    SourceId reused = audio.createSource("/New");
    EXPECT_EQ(reused.index, old.index);
    EXPECT_NE(reused.generation, old.generation);
    EXPECT_EQ(audio.sourceCount(), 1u);

    audio.play(old);
    audio.setVolume(old, 0.5f);
    audio.setLoop(old, true);
    audio.setIgnoreListenerPause(old, true);
    audio.setClip(old, "x");
    audio.setPosition(old, Vec3{1, 2, 3});
    EXPECT_FALSE(audio.isPlaying(reused));
    EXPECT_EQ(audio.volume(reused), 1.0f);
    EXPECT_FALSE(audio.loops(reused));
    EXPECT_FALSE(audio.ignoresListenerPause(reused));
    EXPECT_EQ(audio.clip(reused), "");
    EXPECT_EQ(audio.position(reused), std::nullopt);
    EXPECT_EQ(audio.debugName(reused), "/New");

    EXPECT_FALSE(audio.isPlaying(old));
    EXPECT_FALSE(audio.isHeard(old));
    EXPECT_EQ(audio.volume(old), 0.0f);
    EXPECT_FALSE(audio.isLive(old));
    EXPECT_TRUE(audio.isLive(reused));
}

TEST(NullAudio, KeepsPositionsAndTheListenerPose) {
    NullAudio audio;
    SourceId s = audio.createSource("/Deer");
    EXPECT_EQ(audio.position(s), std::nullopt);
    audio.setPosition(s, Vec3{4, 0, -2});
    EXPECT_EQ(audio.position(s), (Vec3{4, 0, -2}));
    audio.setPosition(s, std::nullopt);
    EXPECT_EQ(audio.position(s), std::nullopt);
    audio.setListenerPose({1, 2, 3}, quatFromEuler({0, 90, 0}));
    EXPECT_EQ(audio.listenerPosition(), (Vec3{1, 2, 3}));
}

}  // namespace
}  // namespace tp
