// The audio model of platform/audio.h, run against both devices: the null device and the
// OpenAL device (mixing into memory). Both must keep the same state through the interface,
// and on the OpenAL device what the model says is heard must also come out of the mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "backends/null_audio/null_audio.h"
#include "backends/openal_audio/openal_audio.h"
#include "tests/backends/openal_audio/audio_test_support.h"

namespace tp {
namespace {

using testing_audio::isSilent;
using testing_audio::WarningLog;

constexpr double kFrame = 1.0 / 60.0;

enum class Kind { Null, OpenAl };

std::string kindName(Kind kind) {
    return kind == Kind::Null ? "Null" : "OpenAl";
}

// One device of either kind behind the interface, plus the few extras both offer alike.
class DeviceUnderTest {
  public:
    static std::unique_ptr<DeviceUnderTest> make(Kind kind, std::string& whyNot) {
        auto d = std::make_unique<DeviceUnderTest>();
        if (kind == Kind::Null) {
            d->null_ = std::make_unique<NullAudio>();
        } else {
            d->openAl_ = testing_audio::openLoopback(whyNot, {});
            if (!d->openAl_) return nullptr;
        }
        return d;
    }
    AudioDevice& operator*() { return null_ ? static_cast<AudioDevice&>(*null_) : *openAl_; }
    AudioDevice* operator->() { return &**this; }
    void registerClip(std::string_view name, double seconds) {
        null_ ? null_->registerClip(name, seconds) : openAl_->registerClip(name, seconds);
    }
    std::optional<double> clipSeconds(std::string_view name) const {
        return null_ ? null_->clipSeconds(name) : openAl_->clipSeconds(name);
    }
    double playbackSeconds(SourceId s) const {
        return null_ ? null_->playbackSeconds(s) : openAl_->playbackSeconds(s);
    }
    std::size_t sourceCount() const {
        return null_ ? null_->sourceCount() : openAl_->sourceCount();
    }
    void runFrames(int frames) {
        for (int i = 0; i < frames; ++i)
            (*this)->update(kFrame);
    }
    // The OpenAL device's mixer output for a moment; nullptr-like empty on the null device.
    std::vector<float> render(int frames) {
        return openAl_ ? openAl_->renderLoopback(frames) : std::vector<float>{};
    }
    bool mixes() const { return openAl_ != nullptr; }

  private:
    std::unique_ptr<NullAudio> null_;
    std::unique_ptr<OpenAlAudio> openAl_;
};

#define TP_DEVICE_OR_SKIP(name, kind)                                                \
    std::string name##WhyNot;                                                        \
    auto name##Owner = DeviceUnderTest::make(kind, name##WhyNot);                    \
    if (!name##Owner) GTEST_SKIP() << "no OpenAL loopback device: " << name##WhyNot; \
    DeviceUnderTest& name = *name##Owner

struct HearingCase {
    const char* what;
    bool playing;
    bool listenerPaused;
    bool ignoresPause;
    float volume;
    bool heard;
    bool advances;
};

class Hearing : public ::testing::TestWithParam<std::tuple<Kind, HearingCase>> {};

TEST_P(Hearing, FollowsPlayingVolumeAndTheListenerPause) {
    const auto& [kind, c] = GetParam();
    TP_DEVICE_OR_SKIP(audio, kind);
    // A growl of ten seconds: sound from its first moments on, then silence to the end.
    audio.registerClip("wolf_growl", 10.0);
    SourceId s = audio->createSource("/Wolf");
    audio->setClip(s, "wolf_growl");
    audio->setVolume(s, c.volume);
    audio->setIgnoreListenerPause(s, c.ignoresPause);
    if (c.playing) audio->play(s);
    audio->setListenerPaused(c.listenerPaused);
    audio->update(0.5);

    EXPECT_EQ(audio->isHeard(s), c.heard) << c.what;
    EXPECT_EQ(audio.playbackSeconds(s) > 0, c.advances) << c.what;
    // The pause holds a source; it never stops it.
    EXPECT_EQ(audio->isPlaying(s), c.playing) << c.what;
    if (audio.mixes()) {
        EXPECT_EQ(!isSilent(audio.render(8192)), c.heard) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Hearing,
    ::testing::Combine(
        ::testing::Values(Kind::Null, Kind::OpenAl),
        ::testing::Values(
            // what, playing, listener paused, ignores pause, volume -> heard, advances
            HearingCase{"plain playing source", true, false, false, 1.0f, true, true},
            HearingCase{"music switched off: silent but keeps its place", true, false, false, 0.0f,
                        false, true},
            HearingCase{"quiet but audible", true, false, false, 0.05f, true, true},
            HearingCase{"pause-immune source without a pause", true, false, true, 1.0f, true, true},
            HearingCase{"paused by the listener", true, true, false, 1.0f, false, false},
            HearingCase{"paused by the listener at volume 0", true, true, false, 0.0f, false,
                        false},
            HearingCase{"ignores the pause: goes on and is heard", true, true, true, 1.0f, true,
                        true},
            HearingCase{"ignores the pause but is switched off", true, true, true, 0.0f, false,
                        true},
            HearingCase{"stopped source", false, false, false, 1.0f, false, false},
            HearingCase{"stopped source ignoring the pause", false, true, true, 1.0f, false,
                        false})),
    [](const auto& info) {
        return kindName(std::get<0>(info.param)) + "_" + std::to_string(info.index % 10);
    });

class AudioModel : public ::testing::TestWithParam<Kind> {};

TEST_P(AudioModel, ClipEndStopsAfterItsLengthAndLoopsKeepGoing) {
    TP_DEVICE_OR_SKIP(audio, GetParam());
    audio.registerClip("footstep", 1.0);
    SourceId once = audio->createSource("/Once");
    SourceId looped = audio->createSource("/Looped");
    for (SourceId s : {once, looped}) {
        audio->setClip(s, "footstep");
        audio->play(s);
    }
    audio->setLoop(looped, true);

    audio.runFrames(59);
    EXPECT_TRUE(audio->isPlaying(once));
    audio.runFrames(1);  // sixty frames of 1/60 s: exactly the clip's length
    EXPECT_FALSE(audio->isPlaying(once));
    EXPECT_FALSE(audio->isHeard(once));
    EXPECT_EQ(audio.playbackSeconds(once), 0.0);

    EXPECT_TRUE(audio->isPlaying(looped));
    EXPECT_NEAR(audio.playbackSeconds(looped), 0.0, 1e-6);
    audio->update(2.25);  // one long step passes the end twice more
    EXPECT_TRUE(audio->isPlaying(looped));
    EXPECT_NEAR(audio.playbackSeconds(looped), 0.25, 1e-9);
}

TEST_P(AudioModel, ListenerPauseHoldsASourceWhereItWas) {
    TP_DEVICE_OR_SKIP(audio, GetParam());
    audio.registerClip("music_menu", 1.0);
    SourceId s = audio->createSource("/Music");
    audio->setClip(s, "music_menu");
    audio->play(s);
    audio.runFrames(30);
    const double before = audio.playbackSeconds(s);
    EXPECT_NEAR(before, 0.5, 1e-9);

    audio->setListenerPaused(true);
    EXPECT_TRUE(audio->listenerPaused());
    audio.runFrames(600);
    EXPECT_TRUE(audio->isPlaying(s));
    EXPECT_FALSE(audio->isHeard(s));
    EXPECT_EQ(audio.playbackSeconds(s), before);

    audio->setListenerPaused(false);
    EXPECT_TRUE(audio->isHeard(s));
    audio.runFrames(29);
    EXPECT_TRUE(audio->isPlaying(s));
    audio.runFrames(1);
    EXPECT_FALSE(audio->isPlaying(s));
}

TEST_P(AudioModel, PlayRestartsAndStopRewinds) {
    TP_DEVICE_OR_SKIP(audio, GetParam());
    audio.registerClip("wolf_howl", 2.0);
    SourceId s = audio->createSource("/Wolf");
    audio->setClip(s, "wolf_howl");
    audio->play(s);
    audio->update(1.5);
    audio->play(s);
    EXPECT_EQ(audio.playbackSeconds(s), 0.0);
    audio->update(1.5);
    EXPECT_TRUE(audio->isPlaying(s)) << "the restart gives the clip its whole length again";
    audio->stop(s);
    EXPECT_FALSE(audio->isPlaying(s));
    EXPECT_EQ(audio.playbackSeconds(s), 0.0);
    audio->stop(s);
    audio->update(5.0);
    EXPECT_EQ(audio.playbackSeconds(s), 0.0);
}

TEST_P(AudioModel, ClipLengthIsTakenWhenPlayStarts) {
    TP_DEVICE_OR_SKIP(audio, GetParam());
    SourceId s = audio->createSource("/Wolf");
    audio->setClip(s, "wolf_howl");
    audio.registerClip("wolf_howl", 3.0);
    audio->play(s);
    audio.registerClip("wolf_howl", 0.5);  // the next play() uses the new length
    audio->setClip(s, "deer_call");        // and a new clip waits for the next play() too
    audio->update(2.0);
    EXPECT_TRUE(audio->isPlaying(s));
    audio->update(1.0);
    EXPECT_FALSE(audio->isPlaying(s));
    EXPECT_EQ(audio.clipSeconds("wolf_howl"), 0.5);
}

TEST_P(AudioModel, UnknownClipPlaysTheDefaultLengthAndWarnsOncePerName) {
    TP_DEVICE_OR_SKIP(audio, GetParam());
    WarningLog log;
    SourceId a = audio->createSource("/A");
    SourceId b = audio->createSource("/B");
    audio->setClip(a, "missing");
    audio->setClip(b, "missing");
    audio->play(a);
    audio->play(b);
    audio->play(a);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("'missing'"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("/A"), std::string::npos) << log.lines[0];

    audio->setClip(b, "also missing");
    audio->play(b);
    EXPECT_EQ(log.lines.size(), 2u);

    // Both devices count the same default length.
    static_assert(NullAudio::kDefaultClipSeconds == OpenAlAudio::kDefaultClipSeconds);
    audio->update(NullAudio::kDefaultClipSeconds - 0.01);
    EXPECT_TRUE(audio->isPlaying(a));
    audio->update(0.01);
    EXPECT_FALSE(audio->isPlaying(a));
    EXPECT_FALSE(audio->isPlaying(b));
}

TEST_P(AudioModel, VolumeOutsideTheRangeIsClampedAndLoggedOnce) {
    TP_DEVICE_OR_SKIP(audio, GetParam());
    WarningLog log;
    SourceId s = audio->createSource("/S");
    struct BadVolume {
        float given, kept;
    };
    for (BadVolume c : {BadVolume{0.25f, 0.25f}, BadVolume{1.5f, 1.0f}, BadVolume{-0.5f, 0.0f},
                        BadVolume{NAN, 0.0f}, BadVolume{INFINITY, 1.0f}}) {
        audio->setVolume(s, c.given);
        EXPECT_EQ(audio->volume(s), c.kept) << c.given;
    }
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_P(AudioModel, BadTimeStepsAndClipLengthsAreSafe) {
    TP_DEVICE_OR_SKIP(audio, GetParam());
    WarningLog log;
    audio.registerClip("click", 0.0);
    audio.registerClip("arrow", NAN);
    EXPECT_EQ(audio.clipSeconds("click"), NullAudio::kDefaultClipSeconds);
    EXPECT_EQ(audio.clipSeconds("arrow"), NullAudio::kDefaultClipSeconds);
    EXPECT_EQ(audio.clipSeconds("never"), std::nullopt);

    SourceId s = audio->createSource("/S");
    audio->setClip(s, "click");
    audio->setLoop(s, true);
    audio->play(s);
    audio->update(-1.0);
    audio->update(NAN);
    audio->update(INFINITY);
    EXPECT_EQ(audio.playbackSeconds(s), 0.0);
    audio->update(0.25);
    EXPECT_NEAR(audio.playbackSeconds(s), 0.25, 1e-12);
    EXPECT_EQ(log.lines.size(), 2u);  // one for the clip lengths, one for the time steps
}

TEST_P(AudioModel, StaleHandlesAreSafeAndNeverReachANewerSource) {
    TP_DEVICE_OR_SKIP(audio, GetParam());
    audio.registerClip("click", 0.12);
    EXPECT_FALSE(audio->isPlaying(SourceId{}));
    SourceId old = audio->createSource("/Old");
    audio->destroySource(old);
    audio->destroySource(old);
    SourceId reused = audio->createSource("/New");
    EXPECT_EQ(reused.index, old.index);
    EXPECT_NE(reused.generation, old.generation);
    EXPECT_EQ(audio.sourceCount(), 1u);

    audio->setClip(old, "click");
    audio->play(old);
    audio->setVolume(old, 0.5f);
    audio->setLoop(old, true);
    audio->setIgnoreListenerPause(old, true);
    audio->setPosition(old, Vec3{1, 2, 3});
    EXPECT_FALSE(audio->isPlaying(reused));
    EXPECT_EQ(audio->volume(reused), 1.0f);
    EXPECT_FALSE(audio->loops(reused));
    EXPECT_FALSE(audio->ignoresListenerPause(reused));

    EXPECT_FALSE(audio->isPlaying(old));
    EXPECT_FALSE(audio->isHeard(old));
    EXPECT_EQ(audio->volume(old), 0.0f);
    EXPECT_FALSE(audio->loops(old));
    if (audio.mixes()) {
        EXPECT_TRUE(isSilent(audio.render(4096)));
    }
}

TEST_P(AudioModel, DestroyingAPlayingSourceSilencesIt) {
    TP_DEVICE_OR_SKIP(audio, GetParam());
    audio.registerClip("bear_roar", 2.0);
    SourceId s = audio->createSource("/Bear");
    audio->setClip(s, "bear_roar");
    audio->setLoop(s, true);
    audio->play(s);
    if (audio.mixes()) {
        EXPECT_FALSE(isSilent(audio.render(8192)));
    }
    audio->destroySource(s);
    EXPECT_FALSE(audio->isPlaying(s));
    EXPECT_EQ(audio.sourceCount(), 0u);
    if (audio.mixes()) {
        EXPECT_TRUE(isSilent(audio.render(4096)));
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, AudioModel, ::testing::Values(Kind::Null, Kind::OpenAl),
                         [](const auto& info) { return kindName(info.param); });

}  // namespace
}  // namespace tp
