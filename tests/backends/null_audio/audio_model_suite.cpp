// The audio model's cases, run against every device (see audio_model_suite.h).
#include "tests/backends/null_audio/audio_model_suite.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/math.h"
#include "tests/support/log_capture.h"

namespace tp::testing_audio {

namespace {

// This fraction has no exact binary form, so a sum of many frames can be off by a rounding error.
// Positions reached by frames are therefore compared with a tolerance.
constexpr double kFrame = 1.0 / 60.0;

}  // namespace

// A kind that cannot be made here skips the test and gives its reason. GTEST_SKIP returns from
// this function only; when called during SetUp it also keeps the test body from running with a
// null device_.
void ModelFixture::open(const DeviceKind& kind) {
    std::string whyNot;
    device_ = kind.make(whyNot);
    if (!device_) GTEST_SKIP() << "no " << kind.name << " device here: " << whyNot;
}

void ModelFixture::runFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        audio().update(kFrame);
}

// The table follows two rules. A source advances if it plays and is either not paused or ignores
// the pause; it is heard if it advances and its volume is above zero. At volume 0 without a pause
// it thus advances unheard. The static vector is built once, so the returned reference stays
// valid.
const std::vector<HearingCase>& hearingCases() {
    static const std::vector<HearingCase> cases{
        // what, playing, listener paused, ignores pause, volume -> heard, advances
        {"plain playing source", true, false, false, 1.0f, true, true},
        {"music switched off: silent but keeps its place", true, false, false, 0.0f, false, true},
        {"quiet but audible", true, false, false, 0.05f, true, true},
        {"pause-immune source without a pause", true, false, true, 1.0f, true, true},
        {"paused by the listener", true, true, false, 1.0f, false, false},
        {"paused by the listener at volume 0", true, true, false, 0.0f, false, false},
        {"ignores the pause: goes on and is heard", true, true, true, 1.0f, true, true},
        {"ignores the pause but is switched off", true, true, true, 0.0f, false, true},
        {"stopped source", false, false, false, 1.0f, false, false},
        {"stopped source ignoring the pause", false, true, true, 1.0f, false, false},
    };
    return cases;
}

// The index keeps names unique when one device kind runs many cases. The case's own text cannot
// serve, because test names may not contain spaces.
std::string hearingCaseName(const ::testing::TestParamInfo<Hearing::ParamType>& info) {
    return std::get<0>(info.param).name + "_" + std::to_string(info.index);
}

TEST_P(Hearing, FollowsPlayingVolumeAndTheListenerPause) {
    const HearingCase& c = std::get<1>(GetParam());
    AudioDevice& audio = this->audio();
    // A growl of ten seconds: sound from its first moments on, then silence to the end.
    registerClip("wolf_growl", 10.0);
    SourceId s = audio.createSource("/Wolf");
    audio.setClip(s, "wolf_growl");
    audio.setVolume(s, c.volume);
    audio.setIgnoreListenerPause(s, c.ignoresPause);
    if (c.playing) audio.play(s);
    // Set after play(), so the pause acts on a source that has already started.
    audio.setListenerPaused(c.listenerPaused);
    // Half a second is far from the ten-second end, so a source that no longer plays was not
    // stopped by its clip running out.
    audio.update(0.5);

    EXPECT_EQ(audio.isHeard(s), c.heard) << c.what;
    EXPECT_EQ(state().playbackSeconds(s) > 0, c.advances) << c.what;
    // The pause holds a source; it never stops it.
    EXPECT_EQ(audio.isPlaying(s), c.playing) << c.what;
    // soundsOver() may give no answer, and then only the model's own state is checked.
    if (auto sounds = soundsOver(8192)) {
        EXPECT_EQ(*sounds, c.heard) << c.what;
    }
}

TEST_P(AudioModel, ClipEndStopsAfterItsLengthAndLoopsKeepGoing) {
    AudioDevice& audio = this->audio();
    registerClip("footstep", 1.0);
    SourceId once = audio.createSource("/Once");
    SourceId looped = audio.createSource("/Looped");
    for (SourceId s : {once, looped}) {
        audio.setClip(s, "footstep");
        audio.play(s);
    }
    // Looping is switched on after play() and must still take effect on the sound already running.
    audio.setLoop(looped, true);

    // 59 frames are about 0.983 s, just short of the one-second clip.
    runFrames(59);
    EXPECT_TRUE(audio.isPlaying(once));
    runFrames(1);  // sixty frames of 1/60 s: exactly the clip's length
    EXPECT_FALSE(audio.isPlaying(once));
    EXPECT_FALSE(audio.isHeard(once));
    // A clip that runs out rewinds its source to exactly zero instead of leaving it at the end.
    EXPECT_EQ(state().playbackSeconds(once), 0.0);

    EXPECT_TRUE(audio.isPlaying(looped));
    EXPECT_NEAR(state().playbackSeconds(looped), 0.0, 1e-6);
    // From about 0, 2.25 s passes the ends at 1 and 2 and leaves 0.25. A single wrap would leave
    // 1.25, beyond the clip's length.
    audio.update(2.25);  // one long step passes the end twice more
    EXPECT_TRUE(audio.isPlaying(looped));
    EXPECT_NEAR(state().playbackSeconds(looped), 0.25, 1e-9);
}

TEST_P(AudioModel, ListenerPauseHoldsASourceWhereItWas) {
    AudioDevice& audio = this->audio();
    registerClip("music_menu", 1.0);
    SourceId s = audio.createSource("/Music");
    audio.setClip(s, "music_menu");
    audio.play(s);
    runFrames(30);
    const double before = state().playbackSeconds(s);
    EXPECT_NEAR(before, 0.5, 1e-9);

    audio.setListenerPaused(true);
    EXPECT_TRUE(audio.listenerPaused());
    // Ten seconds of frames, ten times the clip's length: the source would have ended long ago if
    // time ran for it during the pause.
    runFrames(600);
    EXPECT_TRUE(audio.isPlaying(s));
    EXPECT_FALSE(audio.isHeard(s));
    // Compared exactly, since a held source must not gain even a rounding error.
    EXPECT_EQ(state().playbackSeconds(s), before);

    audio.setListenerPaused(false);
    // Heard again at once, with no update() in between.
    EXPECT_TRUE(audio.isHeard(s));
    // 30 frames before the pause and 29 after make 59, so the source still plays; the next one
    // completes the second.
    runFrames(29);
    EXPECT_TRUE(audio.isPlaying(s));
    runFrames(1);
    EXPECT_FALSE(audio.isPlaying(s));
}

TEST_P(AudioModel, PlayRestartsAndStopRewinds) {
    AudioDevice& audio = this->audio();
    registerClip("wolf_howl", 2.0);
    SourceId s = audio.createSource("/Wolf");
    audio.setClip(s, "wolf_howl");
    audio.play(s);
    audio.update(1.5);
    // play() on a source that is already playing rewinds it at once, before the next update().
    audio.play(s);
    EXPECT_EQ(state().playbackSeconds(s), 0.0);
    // Without the restart the source would be at 3.0 s, past the end of its two-second clip.
    audio.update(1.5);
    EXPECT_TRUE(audio.isPlaying(s)) << "the restart gives the clip its whole length again";
    audio.stop(s);
    EXPECT_FALSE(audio.isPlaying(s));
    EXPECT_EQ(state().playbackSeconds(s), 0.0);
    // Stopping again changes nothing, and the long update after it must not move a stopped source.
    audio.stop(s);
    audio.update(5.0);
    EXPECT_EQ(state().playbackSeconds(s), 0.0);
}

TEST_P(AudioModel, ClipLengthIsTakenWhenPlayStarts) {
    AudioDevice& audio = this->audio();
    SourceId s = audio.createSource("/Wolf");
    // The name is assigned before any length is registered for it. That is allowed, because the
    // length is looked up in play().
    audio.setClip(s, "wolf_howl");
    registerClip("wolf_howl", 3.0);
    audio.play(s);
    registerClip("wolf_howl", 0.5);  // the next play() uses the new length
    audio.setClip(s, "deer_call");   // and a new clip waits for the next play() too
    // Two seconds would end a clip of 0.5 s, so the source still runs on the 3.0 s taken by
    // play(). One more second reaches that end.
    audio.update(2.0);
    EXPECT_TRUE(audio.isPlaying(s));
    audio.update(1.0);
    EXPECT_FALSE(audio.isPlaying(s));
    // The new length and the new clip name are visible at once, although the sound that ran used
    // neither.
    EXPECT_EQ(state().clipSeconds("wolf_howl"), 0.5);
    EXPECT_EQ(state().clip(s), "deer_call");
}

TEST_P(AudioModel, UnknownClipPlaysTheDefaultLengthAndWarnsOncePerName) {
    AudioDevice& audio = this->audio();
    auto log = test::LogCapture::only(LogLevel::Warning);
    SourceId a = audio.createSource("/A");
    SourceId b = audio.createSource("/B");
    audio.setClip(a, "missing");
    audio.setClip(b, "missing");
    // Three plays of one unknown name on two sources give a single warning, which names the source
    // that played it first.
    audio.play(a);
    audio.play(b);
    audio.play(a);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("'missing'"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("/A"), std::string::npos) << log.lines()[0];

    // A different unknown name gets its own warning, so the memory of what was logged is per name,
    // not per device.
    audio.setClip(b, "also missing");
    audio.play(b);
    EXPECT_EQ(log.lines().size(), 2u);

    // No time has passed since the plays, so both sources started at zero and reach the default
    // length together.
    audio.update(NullAudio::kDefaultClipSeconds - 0.01);
    EXPECT_TRUE(audio.isPlaying(a));
    audio.update(0.01);
    EXPECT_FALSE(audio.isPlaying(a));
    EXPECT_FALSE(audio.isPlaying(b));
}

TEST_P(AudioModel, VolumeOutsideTheRangeIsClampedAndLoggedOnce) {
    AudioDevice& audio = this->audio();
    auto log = test::LogCapture::only(LogLevel::Warning);
    SourceId s = audio.createSource("/S");
    struct BadVolume {
        float given, kept;
    };
    // The first value is in range and stays as it is. NaN cannot be clamped by comparison and
    // becomes silence, while infinity becomes full volume. The four bad values share one warning.
    for (BadVolume c : {BadVolume{0.25f, 0.25f}, BadVolume{1.5f, 1.0f}, BadVolume{-0.5f, 0.0f},
                        BadVolume{NAN, 0.0f}, BadVolume{INFINITY, 1.0f}}) {
        audio.setVolume(s, c.given);
        EXPECT_EQ(audio.volume(s), c.kept) << c.given;
    }
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_P(AudioModel, BadTimeStepsAndClipLengthsAreSafe) {
    AudioDevice& audio = this->audio();
    auto log = test::LogCapture::only(LogLevel::Warning);
    // A length of zero or NaN is replaced by the default on registration. A name that was never
    // registered reports no length at all, even though playing it would use the default.
    registerClip("click", 0.0);
    registerClip("arrow", NAN);
    EXPECT_EQ(state().clipSeconds("click"), NullAudio::kDefaultClipSeconds);
    EXPECT_EQ(state().clipSeconds("arrow"), NullAudio::kDefaultClipSeconds);
    EXPECT_EQ(state().clipSeconds("never"), std::nullopt);

    SourceId s = audio.createSource("/S");
    audio.setClip(s, "click");
    audio.setLoop(s, true);
    audio.play(s);
    // None of these steps may move the source. An infinite one would leave a looping source with
    // no position to wrap to.
    audio.update(-1.0);
    audio.update(NAN);
    audio.update(INFINITY);
    EXPECT_EQ(state().playbackSeconds(s), 0.0);
    // A normal step afterwards still counts in full, so the bad ones left nothing behind.
    audio.update(0.25);
    EXPECT_NEAR(state().playbackSeconds(s), 0.25, 1e-12);
    EXPECT_EQ(log.lines().size(), 2u);  // one for the clip lengths, one for the time steps
}

TEST_P(AudioModel, StaleHandlesAreSafeAndNeverReachANewerSource) {
    AudioDevice& audio = this->audio();
    registerClip("click", 0.12);
    EXPECT_FALSE(audio.isPlaying(SourceId{}));
    SourceId old = audio.createSource("/Old");
    audio.destroySource(old);
    // Destroying a source twice does nothing the second time, so the slot is not released twice.
    audio.destroySource(old);
    SourceId reused = audio.createSource("/New");
    // The new source takes the freed slot, so both handles have the same index and only the
    // generation tells them apart.
    EXPECT_EQ(reused.index, old.index);
    EXPECT_NE(reused.generation, old.generation);
    EXPECT_EQ(state().sourceCount(), 1u);

    // Each call through the old handle must be ignored. The new source in the same slot keeps its
    // defaults: volume 1, no loop, no clip and no position.
    audio.setClip(old, "click");
    audio.play(old);
    audio.setVolume(old, 0.5f);
    audio.setLoop(old, true);
    audio.setIgnoreListenerPause(old, true);
    audio.setPosition(old, Vec3{1, 2, 3});
    EXPECT_FALSE(audio.isPlaying(reused));
    EXPECT_EQ(audio.volume(reused), 1.0f);
    EXPECT_FALSE(audio.loops(reused));
    EXPECT_FALSE(audio.ignoresListenerPause(reused));
    EXPECT_EQ(state().clip(reused), "");
    EXPECT_EQ(state().position(reused), std::nullopt);
    EXPECT_EQ(state().debugName(reused), "/New");

    EXPECT_FALSE(audio.isPlaying(old));
    EXPECT_FALSE(audio.isHeard(old));
    // A dead handle reads as volume 0, unlike a new source, which starts at 1.
    EXPECT_EQ(audio.volume(old), 0.0f);
    EXPECT_FALSE(audio.loops(old));
    EXPECT_FALSE(state().isLive(old));
    EXPECT_TRUE(state().isLive(reused));
    if (auto sounds = soundsOver(4096)) {
        EXPECT_FALSE(*sounds);
    }
}

TEST_P(AudioModel, DestroyingAPlayingSourceSilencesIt) {
    AudioDevice& audio = this->audio();
    registerClip("bear_roar", 2.0);
    SourceId s = audio.createSource("/Bear");
    audio.setClip(s, "bear_roar");
    audio.setLoop(s, true);
    audio.play(s);
    // Hearing the source first gives the later silence its meaning. It loops, so it cannot have
    // fallen silent by reaching its end.
    if (auto sounds = soundsOver(8192)) {
        EXPECT_TRUE(*sounds);
    }
    audio.destroySource(s);
    EXPECT_FALSE(audio.isPlaying(s));
    EXPECT_EQ(state().sourceCount(), 0u);
    if (auto sounds = soundsOver(4096)) {
        EXPECT_FALSE(*sounds);
    }
}

TEST_P(AudioModel, KeepsPositionsAndTheListenerPose) {
    AudioDevice& audio = this->audio();
    SourceId s = audio.createSource("/Deer");
    // A source has no position until one is set, and setting nullopt takes it away again, which is
    // different from a position at the origin.
    EXPECT_EQ(state().position(s), std::nullopt);
    audio.setPosition(s, Vec3{4, 0, -2});
    EXPECT_EQ(state().position(s), (Vec3{4, 0, -2}));
    audio.setPosition(s, std::nullopt);
    EXPECT_EQ(state().position(s), std::nullopt);
    audio.setListenerPose({1, 2, 3}, quatFromEuler({0, 90, 0}));
    EXPECT_EQ(state().listenerPosition(), (Vec3{1, 2, 3}));
}

}  // namespace tp::testing_audio
