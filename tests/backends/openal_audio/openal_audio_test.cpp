// The OpenAL device's own concerns: opening (or not) a sound card, its pool of mixer voices,
// and clips it has no sound for or whose length changes while they play.
#include "backends/openal_audio/openal_audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/backends/openal_audio/audio_test_support.h"
#include "tests/support/log_capture.h"

namespace tp {
namespace {

using testing_audio::isSilent;

constexpr int kMoment = 4410;

TEST(OpenAlAudio, OpensTheSoundCardOrSaysInOneLineWhyNot) {
    // Whether this machine has a sound card is not ours to choose: both outcomes are checked.
    auto log = test::LogCapture::only(LogLevel::Warning);
    auto audio = OpenAlAudio::open({{"click", 0.12}});
    if (!audio) {
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("without sound"), std::string::npos) << log.lines()[0];
        return;
    }
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(audio->isLoopback());
    EXPECT_GT(audio->outputRate(), 0);
    SourceId s = audio->createSource("/Button");
    audio->setClip(s, "click");
    audio->play(s);
    EXPECT_TRUE(audio->isHeard(s));
    EXPECT_EQ(audio->voiceCount(), 1u);
}

TEST(OpenAlAudio, TheLoopbackDeviceMixesStereoAtItsRate) {
    TP_LOOPBACK_OR_SKIP(audio, {}, 48000);
    EXPECT_TRUE(audio->isLoopback());
    EXPECT_EQ(audio->outputRate(), 48000);
    EXPECT_EQ(audio->renderLoopback(100).size(), 200u);
    EXPECT_TRUE(audio->renderLoopback(0).empty());
}

TEST(OpenAlAudio, SourcesHoldAMixerVoiceOnlyWhilePlaying) {
    TP_LOOPBACK_OR_SKIP(audio, {{"footstep", 0.25}});
    std::vector<SourceId> crowd;
    for (int i = 0; i < 2000; ++i) {
        crowd.push_back(audio->createSource("/Deer" + std::to_string(i)));
        audio->setClip(crowd.back(), "footstep");
    }
    EXPECT_EQ(audio->voiceCount(), 0u) << "quiet sources cost no voices";
    for (int i = 0; i < 10; ++i)
        audio->play(crowd[i]);
    EXPECT_EQ(audio->voiceCount(), 10u);
    audio->stop(crowd[0]);
    audio->destroySource(crowd[1]);
    EXPECT_EQ(audio->voiceCount(), 8u);
    audio->update(0.25);
    EXPECT_EQ(audio->voiceCount(), 0u);
}

TEST(OpenAlAudio, WhenTheMixerRunsOutOfVoicesExtraSoundsAreDroppedButStillCounted) {
    TP_LOOPBACK_OR_SKIP(audio, {{"bear_roar", 2.0}});
    auto log = test::LogCapture::only(LogLevel::Warning);
    std::vector<SourceId> herd;
    for (int i = 0; i < 600; ++i) {
        herd.push_back(audio->createSource("/Bear" + std::to_string(i)));
        audio->setClip(herd.back(), "bear_roar");
        audio->setVolume(herd.back(), 0.001f);
        audio->play(herd.back());
    }
    const std::size_t voices = audio->voiceCount();
    if (voices == herd.size()) GTEST_SKIP() << "this mixer has more than 600 voices";
    EXPECT_GT(voices, 0u);
    ASSERT_EQ(log.lines().size(), 1u) << "one warning, however many sounds are dropped";
    EXPECT_NE(log.lines()[0].find("voices"), std::string::npos) << log.lines()[0];
    for (SourceId s : herd)
        EXPECT_TRUE(audio->isPlaying(s));
    // Sounds that end give their voices to the next ones.
    audio->stop(herd[0]);
    audio->stop(herd[1]);
    SourceId late = herd.back();
    audio->play(late);
    EXPECT_LE(audio->voiceCount(), voices);
    EXPECT_FALSE(isSilent(audio->renderLoopback(kMoment)));
}

TEST(OpenAlAudio, AListedClipWithoutARecipePlaysSilentForItsLength) {
    TP_LOOPBACK_OR_SKIP(audio, {{"thunder", 0.5}});
    auto log = test::LogCapture::only(LogLevel::Warning);
    SourceId a = audio->createSource("/Sky");
    SourceId b = audio->createSource("/Sky2");
    for (SourceId s : {a, b}) {
        audio->setClip(s, "thunder");
        audio->play(s);
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("'thunder'"), std::string::npos) << log.lines()[0];
    EXPECT_TRUE(audio->isHeard(a)) << "the model still counts it as playing";
    EXPECT_EQ(audio->voiceCount(), 0u);
    EXPECT_TRUE(isSilent(audio->renderLoopback(kMoment)));
    audio->update(0.49);
    EXPECT_TRUE(audio->isPlaying(a));
    audio->update(0.01);
    EXPECT_FALSE(audio->isPlaying(a));
}

TEST(OpenAlAudio, ANewLengthForAPlayingClipTakesEffectAtTheNextPlay) {
    TP_LOOPBACK_OR_SKIP(audio, {{"wolf_howl", 2.6}});
    auto log = test::LogCapture::only(LogLevel::Warning);
    SourceId s = audio->createSource("/Wolf");
    audio->setClip(s, "wolf_howl");
    audio->play(s);
    audio->renderLoopback(kMoment);
    audio->registerClip("wolf_howl", 0.2);
    // The howl already playing goes on with its old sound.
    audio->renderLoopback(2 * kMoment);
    EXPECT_FALSE(isSilent(audio->renderLoopback(kMoment)));
    // Played again it is the short clip: the mixer runs out of sound after a fifth of a second.
    audio->play(s);
    audio->renderLoopback(3 * kMoment);
    EXPECT_TRUE(isSilent(audio->renderLoopback(kMoment)));
    audio->update(0.2);
    EXPECT_FALSE(audio->isPlaying(s));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST(OpenAlAudio, PreparingEveryClipMakesTheKnownOnesAndNamesTheOthers) {
    TP_LOOPBACK_OR_SKIP(audio, {{"click", 0.12}, {"arrow", 0.15}, {"thunder", 1.0}});
    auto log = test::LogCapture::only(LogLevel::Warning);
    audio->prepareAllClips();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("'thunder'"), std::string::npos);
    audio->prepareAllClips();
    EXPECT_EQ(log.lines().size(), 1u) << "each clip is made once";
}

}  // namespace
}  // namespace tp
