// What the OpenAL device really mixes, rendered into memory through the loopback device: the
// pause, volume and placement of sources as a player would hear them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "backends/openal_audio/openal_audio.h"
#include "engine/math.h"
#include "tests/backends/openal_audio/audio_test_support.h"
#include "tests/support/log_capture.h"

namespace tp {
namespace {

using testing_audio::isSilent;
using testing_audio::peakOf;
using testing_audio::rmsOf;

// A tenth of a second at the loopback's 44.1 kHz.
constexpr int kMoment = 4410;

// At 0.12 s the click outlasts one kMoment of 0.1 s, so a single render right after play() falls
// wholly inside it.
const OpenAlAudio::ClipTable kClips = {
    {"music_menu", 8.0}, {"click", 0.12}, {"wolf_growl", 1.2}, {"bear_roar", 2.0}};

// A source playing a clip in a loop, so it sounds for as long as a test listens.
SourceId looping(OpenAlAudio& audio, const char* clip, const char* name) {
    // Callers may set volume and position after this returns: the loopback device mixes only when
    // renderLoopback is called, so nothing has been rendered before then.
    SourceId s = audio.createSource(name);
    audio.setClip(s, clip);
    audio.setLoop(s, true);
    audio.play(s);
    return s;
}

TEST(LoopbackMixing, APlayingSourceSoundsAndAnEndedOneFallsSilent) {
    TP_LOOPBACK_OR_SKIP(audio, kClips);
    SourceId click = audio->createSource("/Button");
    audio->setClip(click, "click");
    EXPECT_TRUE(isSilent(audio->renderLoopback(kMoment))) << "nothing plays yet";
    audio->play(click);
    EXPECT_EQ(audio->voiceCount(), 1u);
    const std::vector<float> sound = audio->renderLoopback(kMoment);
    EXPECT_GT(peakOf(sound), 0.05f);
    EXPECT_LT(peakOf(sound), 1.0f) << "the mix does not clip";

    // Only 0.1 s has been rendered, but update() counts the clip's whole 0.12 s, and that count is
    // what ends the source.
    audio->update(0.12);
    EXPECT_FALSE(audio->isPlaying(click));
    EXPECT_EQ(audio->voiceCount(), 0u) << "an ended sound gives its voice back";
    EXPECT_TRUE(isSilent(audio->renderLoopback(kMoment)));
}

TEST(LoopbackMixing, ThePauseSilencesAllButPauseImmuneSourcesAndResumesInPlace) {
    TP_LOOPBACK_OR_SKIP(audio, kClips);
    SourceId music = looping(*audio, "music_menu", "/Music");
    SourceId button = looping(*audio, "wolf_growl", "/PauseMenu/Button");
    audio->setIgnoreListenerPause(button, true);
    // Both sounds are rendered for a moment first, so the pause meets them in mid-play rather than
    // before they start.
    audio->renderLoopback(kMoment);

    audio->setListenerPaused(true);
    EXPECT_FALSE(isSilent(audio->renderLoopback(kMoment))) << "the pause menu's sound goes on";
    // With the button gone the music is the only source left, so silence in the next render shows
    // that the pause holds it.
    audio->stop(button);
    EXPECT_TRUE(isSilent(audio->renderLoopback(kMoment))) << "the music is held, not heard";
    EXPECT_TRUE(audio->isPlaying(music));

    // A source started while the pause holds waits silently, then starts with the music.
    SourceId growl = looping(*audio, "wolf_growl", "/Wolf");
    EXPECT_TRUE(isSilent(audio->renderLoopback(kMoment)));
    audio->setListenerPaused(false);
    EXPECT_FALSE(isSilent(audio->renderLoopback(kMoment)));
    // The growl is stopped so that whatever still sounds must be the music.
    audio->stop(growl);
    EXPECT_FALSE(isSilent(audio->renderLoopback(kMoment))) << "the music resumed";
}

TEST(LoopbackMixing, ResumingAfterThePauseContinuesTheSoundWhereItStopped) {
    // Two devices play the same music; one is paused for a while in the middle. What it plays
    // after the pause is what the other played at the same point of the clip.
    TP_LOOPBACK_OR_SKIP(steady, kClips);
    TP_LOOPBACK_OR_SKIP(paused, kClips);
    looping(*steady, "music_menu", "/Music");
    looping(*paused, "music_menu", "/Music");
    steady->renderLoopback(kMoment);
    paused->renderLoopback(kMoment);
    paused->setListenerPaused(true);
    // Only this device renders here. Both have played 0.1 s, so both should go on from there; had
    // the music run on through the pause, this one would continue from 0.4 s and the comparison
    // would fail.
    paused->renderLoopback(3 * kMoment);
    paused->setListenerPaused(false);
    const std::vector<float> expected = steady->renderLoopback(kMoment);
    const std::vector<float> resumed = paused->renderLoopback(kMoment);
    // Two silent renders would match as well, so the expected sound must be there before the
    // comparison means anything.
    ASSERT_FALSE(isSilent(expected));
    // The mixer may soften the first few samples after a resume; from then on they match.
    double difference = 0;
    // The samples are interleaved stereo, so 512 of them are 256 frames, about 6 ms at 44.1 kHz.
    for (std::size_t i = 512; i < expected.size(); ++i)
        difference = std::max(difference, double(std::abs(expected[i] - resumed[i])));
    EXPECT_LT(difference, 1e-3);
}

TEST(LoopbackMixing, VolumeScalesTheSoundAndZeroSilencesIt) {
    struct Case {
        float volume;
        double level;  // of the full-volume level
    };
    double fullLevel = 0;
    // Full volume must stay first, since its level is the divisor for the others; the assertion on
    // fullLevel fails if another case comes before it.
    for (Case c : {Case{1.0f, 1.0}, Case{0.5f, 0.5}, Case{0.1f, 0.1}, Case{0.0f, 0.0}}) {
        // A new device for each case starts the clip from its beginning, so the levels compare the
        // same stretch of sound.
        TP_LOOPBACK_OR_SKIP(audio, kClips);
        SourceId s = looping(*audio, "bear_roar", "/Bear");
        audio->setVolume(s, c.volume);
        const double level = rmsOf(audio->renderLoopback(4 * kMoment)).both();
        if (c.volume == 1.0f) fullLevel = level;
        ASSERT_GT(fullLevel, 0.0);
        EXPECT_NEAR(level / fullLevel, c.level, 0.02) << "volume " << c.volume;
    }
}

TEST(LoopbackMixing, VolumeChangesReachAPlayingSound) {
    TP_LOOPBACK_OR_SKIP(audio, kClips);
    SourceId s = looping(*audio, "bear_roar", "/Bear");
    EXPECT_FALSE(isSilent(audio->renderLoopback(kMoment)));
    audio->setVolume(s, 0.0f);
    // Two moments are 8820 frames, or 17640 interleaved samples. The check below drops the first
    // 4410 samples, which are 2205 frames or 0.05 s, to leave out the glide.
    const std::vector<float> after = audio->renderLoopback(2 * kMoment);
    // The mixer glides to the new gain over its first samples rather than jumping.
    EXPECT_TRUE(isSilent(std::vector<float>(after.begin() + kMoment, after.end())));
    // A silenced source keeps playing in the model.
    EXPECT_TRUE(audio->isPlaying(s));
}

enum class Side { Left, Right, Centre };

// One row of the placement table. A source without a value has no place, so neither the listener's
// position nor its turn may shift it from the centre.
struct PlaceCase {
    const char* what;
    Vec3 listenerAt;
    float listenerYawDegrees;  // about +y: 90 turns a listener facing +z to face +x
    std::optional<Vec3> source;
    Side heardFrom;
};

TEST(LoopbackMixing, PositionalSourcesAreHeardFromTheirSideOfTheListener) {
    // Sides follow from the yaw: facing +z, the right is +x; turned by 90 degrees to face +x, the
    // right is -z, so a source at +z is heard on the left.
    const PlaceCase cases[] = {
        {"to the right (+x) of a listener facing +z", Vec3(0), 0, Vec3(5, 0, 0), Side::Right},
        {"to the left", Vec3(0), 0, Vec3(-5, 0, 0), Side::Left},
        {"to the right of a listener turned round", Vec3(0), 180, Vec3(5, 0, 0), Side::Left},
        {"ahead of a listener turned to face +x", Vec3(0), 90, Vec3(0, 0, 5), Side::Left},
        {"behind a listener turned to face +x", Vec3(0), 90, Vec3(0, 0, -5), Side::Right},
        {"straight ahead", Vec3(0), 0, Vec3(0, 0, 5), Side::Centre},
        {"a listener moved past the source", Vec3(10, 0, 0), 0, Vec3(5, 0, 0), Side::Left},
        {"not positional", Vec3(30, 0, 0), 90, std::nullopt, Side::Centre},
    };
    for (const PlaceCase& c : cases) {
        // A skip inside this macro returns from the whole test, not just from this row.
        TP_LOOPBACK_OR_SKIP(audio, kClips);
        audio->setListenerPose(c.listenerAt,
                               glm::angleAxis(glm::radians(c.listenerYawDegrees), kUp));
        SourceId s = looping(*audio, "bear_roar", "/Bear");
        audio->setPosition(s, c.source);
        const testing_audio::Levels level = rmsOf(audio->renderLoopback(4 * kMoment));
        // Rules out silence first, because the ratios below say nothing about two channels at
        // zero.
        ASSERT_GT(level.both(), 1e-3) << c.what;
        switch (c.heardFrom) {
            case Side::Left:
                EXPECT_GT(level.left, 1.5 * level.right) << c.what;
                break;
            case Side::Right:
                EXPECT_GT(level.right, 1.5 * level.left) << c.what;
                break;
            case Side::Centre:
                EXPECT_NEAR(level.left / level.right, 1.0, 0.05) << c.what;
                break;
        }
    }
}

TEST(LoopbackMixing, NearSourcesAreLouderThanFarOnesAndMusicDoesNotFade) {
    // The level goes out through a reference because a skip returns without a value, so the lambda
    // must return void. A skip leaves only the lambda and the level stays at 0.
    auto levelAt = [](std::optional<Vec3> where, double& level) {
        TP_LOOPBACK_OR_SKIP(audio, kClips);
        SourceId s = looping(*audio, "bear_roar", "/Bear");
        audio->setPosition(s, where);
        level = rmsOf(audio->renderLoopback(4 * kMoment)).both();
    };
    double close = 0, middle = 0, far = 0, everywhere = 0;
    levelAt(Vec3(0, 0, 2), close);
    levelAt(Vec3(0, 0, 12), middle);
    levelAt(Vec3(0, 0, 60), far);
    levelAt(std::nullopt, everywhere);
    // Catches a skip inside levelAt, which would otherwise let the test run on with zeros.
    if (close == 0) GTEST_SKIP() << "no OpenAL loopback device";
    // The distance grows sixfold from 2 to 12 and fivefold from 12 to 60. Asking for a factor of
    // 2.5 demands a clear drop without fixing the exact curve.
    EXPECT_GT(close, 2.5 * middle);
    EXPECT_GT(middle, 2.5 * far);
    EXPECT_GT(far, 0.0) << "far animals are faint, not cut off";
    EXPECT_NEAR(everywhere / close, 1.0, 0.05) << "within the reference distance: full volume";
}

TEST(LoopbackMixing, MovingTheSourceOrTheListenerChangesAPlayingSound) {
    TP_LOOPBACK_OR_SKIP(audio, kClips);
    SourceId s = looping(*audio, "bear_roar", "/Bear");
    audio->setPosition(s, Vec3(40, 0, 0));
    const double far = rmsOf(audio->renderLoopback(4 * kMoment)).both();
    // The listener is now 2 units from the source instead of 40. The quaternion takes w first, so
    // this is no rotation.
    audio->setListenerPose(Vec3(38, 0, 0), Quat(1, 0, 0, 0));
    // This render is thrown away: it lets the mixer settle on the new gain before the level is
    // measured.
    audio->renderLoopback(kMoment);
    const double walkedUp = rmsOf(audio->renderLoopback(4 * kMoment)).both();
    // Straight ahead of the listener at 60 units. both() combines the two channels, so the move
    // from the side to the front does not matter, only the distance.
    audio->setPosition(s, Vec3(38, 0, 60));
    audio->renderLoopback(kMoment);
    const double movedAway = rmsOf(audio->renderLoopback(4 * kMoment)).both();
    EXPECT_GT(walkedUp, 5 * far);
    EXPECT_GT(walkedUp, 5 * movedAway);
}

TEST(LoopbackMixing, BadPositionsAndPosesAreLoggedOnceAndKeepTheSoundSafe) {
    TP_LOOPBACK_OR_SKIP(audio, kClips);
    auto log = test::LogCapture::only(LogLevel::Warning);
    SourceId s = looping(*audio, "bear_roar", "/Bear");
    audio->setPosition(s, Vec3(NAN, 0, 0));
    audio->setPosition(s, Vec3(0, INFINITY, 0));
    audio->setListenerPose(Vec3(NAN), Quat(1, 0, 0, 0));
    audio->setListenerPose(Vec3(0), Quat(NAN, 0, 0, 0));
    // Four bad calls leave two lines: one for the positions and one for the listener poses.
    EXPECT_EQ(log.lines().size(), 2u);
    const testing_audio::Levels level = rmsOf(audio->renderLoopback(4 * kMoment));
    // This also fails if a NaN gets into the mix, since a comparison with NaN is false.
    EXPECT_GT(level.both(), 1e-3);
    EXPECT_NEAR(level.left / level.right, 1.0, 0.05) << "heard without a place";
}

}  // namespace
}  // namespace tp
