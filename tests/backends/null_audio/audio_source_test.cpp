/*
 * Runs AudioSource components in a World against a NullAudio and checks both sides: what the
 * component reports and what the device holds under its sourceId(). The AudioWorld fixture sets
 * the device, hooks audio into the world and offers a JSON scene; its cases then step 1/60 s
 * frames and compare playback positions and traced events. The listener pause is static state in
 * AudioListener, so the fixture clears it when a case ends. The device switch case does without
 * the fixture because it must begin with no device set.
 */
#include "engine/audio_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/null_audio/null_audio.h"
#include "engine/audio_listener.h"
#include "engine/log.h"
#include "engine/reflection.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/world.h"
#include "tests/support/log_capture.h"
#include "tests/support/scene_loading.h"

namespace tp {
namespace {

// Frame counts in the cases follow from this step: 12 frames cover the 0.2 s click, 120 frames the
// 2 s howl.
constexpr double kFrame = 1.0 / 60.0;

std::vector<std::string> soundSources(const TraceRecorder& trace) {
    std::vector<std::string> out;
    for (const TraceEvent& e : trace.named("sound_played"))
        out.push_back(e.text("source"));
    return out;
}

// The flags come in recorded order. std::get throws when the field holds something other than a
// bool, which fails the test.
std::vector<bool> pauseEvents(const TraceRecorder& trace) {
    std::vector<bool> out;
    for (const TraceEvent& e : trace.named("listener_pause"))
        out.push_back(std::get<bool>(*e.field("paused")));
    return out;
}

// A world on the null device with the game's clips, advanced by the audio hook each frame.
class AudioWorld : public ::testing::Test {
  protected:
    // The members are built before this body runs, so the device is already set when the world
    // gets its audio hook.
    AudioWorld() {
        AudioSource::registerType();
        audio.registerClip("theme", 30.0);
        audio.registerClip("click", 0.2);
        audio.registerClip("howl", 2.0);
        attachAudio(world);
    }
    // The pause outlives the fixture, so a case that ends paused would otherwise leave the next
    // one starting paused. This body runs before the members go, while the world and the device
    // still exist.
    ~AudioWorld() override { AudioListener::setPaused(false); }

    // loadSceneFile returns an error text, empty on success, so a failed load shows its reason in
    // the test output.
    void loadFixture() {
        ASSERT_EQ(test::loadSceneFile(world, std::string(TP_TEST_FIXTURES) + "/audio_scene.json"),
                  "");
    }
    // Null means either that no object has this path or that the object has no AudioSource.
    // Objects under an inactive parent are found too, as /PauseMenu/Click shows.
    AudioSource* source(std::string_view path) {
        SceneObject* o = world.findByPath(path);
        return o != nullptr ? o->getComponent<AudioSource>() : nullptr;
    }
    void runFrames(int frames) {
        for (int i = 0; i < frames; ++i)
            world.step(kFrame);
    }

    // Declared in this order so the world (and its sources) goes before the device.
    NullAudio audio;
    // Destroyed after the world and before the device, so the sources are released while their
    // device is still the one in use.
    AudioDeviceScope scope{audio};
    TraceRecorder trace;
    World world;
};

TEST_F(AudioWorld, SceneDataSetsEveryFieldAndPlayOnAwakePlays) {
    loadFixture();
    AudioSource* music = source("/Music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->isHeard());
    EXPECT_EQ(audio.clip(music->sourceId()), "theme");
    EXPECT_FLOAT_EQ(audio.volume(music->sourceId()), 0.4f);
    EXPECT_TRUE(audio.loops(music->sourceId()));
    EXPECT_FALSE(audio.ignoresListenerPause(music->sourceId()));
    EXPECT_EQ(audio.position(music->sourceId()), std::nullopt);
    EXPECT_EQ(audio.debugName(music->sourceId()), "/Music");

    // The click lies under an inactive panel: not awoken, so no backend source yet.
    AudioSource* click = source("/PauseMenu/Click");
    ASSERT_NE(click, nullptr);
    EXPECT_TRUE(click->sourceId().isNull());
    EXPECT_TRUE(click->ignoreListenerPause());

    AudioSource* howl = source("/Wolf");
    ASSERT_NE(howl, nullptr);
    EXPECT_FALSE(howl->isPlaying());
    // These are /Music and /Wolf: a source gets its device source on waking, even when it does not
    // play then.
    EXPECT_EQ(audio.sourceCount(), 2u);
    EXPECT_EQ(soundSources(trace), (std::vector<std::string>{"/Music"}));
}

TEST_F(AudioWorld, PlayTracesThePathAndSpatialSourcesFollowTheirObject) {
    loadFixture();
    AudioSource* howl = source("/Wolf");
    howl->play();
    EXPECT_TRUE(howl->isPlaying());
    EXPECT_EQ(audio.position(howl->sourceId()), (Vec3{3, 0, 4}));
    // A frame is run after the move so the audio hook can hand the new position to the device.
    howl->object().setPosition({5, 0, 4});
    runFrames(1);
    EXPECT_EQ(audio.position(howl->sourceId()), (Vec3{5, 0, 4}));
    // Playing a source that is already playing is traced again, hence /Wolf twice in the list.
    howl->play();
    EXPECT_EQ(soundSources(trace), (std::vector<std::string>{"/Music", "/Wolf", "/Wolf"}));
    howl->stop();
    EXPECT_FALSE(howl->isPlaying());
}

TEST_F(AudioWorld, PauseMenuSilencesTheGameButNotItsOwnSounds) {
    loadFixture();
    AudioSource* music = source("/Music");
    runFrames(60);
    const double musicAt = audio.playbackSeconds(music->sourceId());
    EXPECT_NEAR(musicAt, 1.0, 1e-6);

    AudioListener::setPaused(true);
    AudioListener::setPaused(true);  // no change, no event
    EXPECT_TRUE(AudioListener::paused());
    EXPECT_TRUE(audio.listenerPaused());
    // Waking the panel gives the click its device source, so this must come before play(), which
    // does nothing on an inactive source.
    world.findByPath("/PauseMenu")->setActive(true);
    AudioSource* click = source("/PauseMenu/Click");
    click->play();
    EXPECT_TRUE(click->isHeard());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(music->isHeard());

    // 11 frames are 0.183 s, just short of the click's 0.2 s; the twelfth reaches its end.
    runFrames(11);
    EXPECT_TRUE(click->isPlaying());
    runFrames(1);  // the 0.2 s click ends while the game stays paused
    EXPECT_FALSE(click->isPlaying());
    runFrames(120);
    // Compared exactly, without a tolerance: a held source must gain nothing at all over the 132
    // paused frames.
    EXPECT_EQ(audio.playbackSeconds(music->sourceId()), musicAt);

    AudioListener::setPaused(false);
    EXPECT_TRUE(music->isHeard());
    runFrames(30);
    EXPECT_NEAR(audio.playbackSeconds(music->sourceId()), musicAt + 0.5, 1e-6);
    EXPECT_EQ(pauseEvents(trace), (std::vector<bool>{true, false}));
}

TEST_F(AudioWorld, PlaybackRunsOnRealSecondsAtTimeScaleZero) {
    loadFixture();
    AudioSource* howl = source("/Wolf");
    world.setTimeScale(0);
    howl->play();
    // 119 frames are 1.983 s of the 2 s howl. The world's time scale is zero, so only real seconds
    // can carry it to its end.
    runFrames(119);
    EXPECT_TRUE(howl->isPlaying());
    runFrames(1);  // two seconds of real time: the howl is over
    EXPECT_FALSE(howl->isPlaying());
    EXPECT_TRUE(source("/Music")->isPlaying()) << "the looping theme goes on";
}

TEST_F(AudioWorld, MusicSwitchedOffKeepsPlayingSilently) {
    loadFixture();
    AudioSource* music = source("/Music");
    // Zero volume is not a stop: the position runs on, so the music comes back half a second
    // further along.
    music->setVolume(0);
    runFrames(30);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(music->isHeard());
    EXPECT_NEAR(audio.playbackSeconds(music->sourceId()), 0.5, 1e-6);
    music->setVolume(1);
    EXPECT_TRUE(music->isHeard());
}

TEST_F(AudioWorld, DeactivationStopsAndReactivationReplaysPlayOnAwake) {
    loadFixture();
    SceneObject* musicObject = world.findByPath("/Music");
    AudioSource* music = musicObject->getComponent<AudioSource>();
    runFrames(30);
    musicObject->setActive(false);
    EXPECT_FALSE(music->isPlaying());
    runFrames(1);
    musicObject->setActive(true);
    EXPECT_TRUE(music->isPlaying());
    // The half second played before deactivation is dropped; the replay begins at the start of the
    // clip and is traced as a new sound.
    EXPECT_EQ(audio.playbackSeconds(music->sourceId()), 0.0);
    EXPECT_EQ(soundSources(trace), (std::vector<std::string>{"/Music", "/Music"}));
}

TEST_F(AudioWorld, PlayOnAnInactiveSourceDoesNothingAndLogsOnce) {
    loadFixture();
    // Capturing starts after the scene is loaded, so only warnings from the play() calls below are
    // counted.
    auto log = test::LogCapture::only(LogLevel::Warning);
    AudioSource* click = source("/PauseMenu/Click");
    click->play();
    click->play();
    EXPECT_FALSE(click->isPlaying());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(soundSources(trace), (std::vector<std::string>{"/Music"}));
}

TEST_F(AudioWorld, DestroyingTheObjectOrTheWorldFreesTheSources) {
    loadFixture();
    // The id is copied out first, because the component cannot be asked for it once its object is
    // destroyed.
    SourceId howl = source("/Wolf")->sourceId();
    world.destroy(world.findByPath("/Wolf"));
    runFrames(1);
    EXPECT_FALSE(audio.isLive(howl));
    EXPECT_EQ(audio.sourceCount(), 1u);
    {
        // This world has no audio hook. Its source still lands on the fixture's device, because
        // sources use the device that is currently set; leaving the block destroys the world and
        // frees it.
        World other;
        other.createObject("Bird")->addComponent<AudioSource>();
        EXPECT_EQ(audio.sourceCount(), 2u);
    }
    EXPECT_EQ(audio.sourceCount(), 1u);
}

TEST_F(AudioWorld, BoundMethodsPlayAndStop) {
    loadFixture();
    // The fixture's constructor registered the type, and the table knows the methods as "Play" and
    // "Stop", not by their C++ names.
    const TypeInfo* type = types().find("AudioSource");
    ASSERT_NE(type, nullptr);
    AudioSource* howl = source("/Wolf");
    type->method("Play")->call(*howl, 0);
    EXPECT_TRUE(howl->isPlaying());
    type->method("Stop")->call(*howl, 0);
    EXPECT_FALSE(howl->isPlaying());
}

TEST_F(AudioWorld, AddedInCodeAndChangedAtRunTime) {
    // The fields are set before the component is added, because adding wakes it at once and play
    // on awake needs the clip by then.
    auto made = std::make_shared<AudioSource>();
    made->setClip("click");
    made->setPlayOnAwake(true);
    made->setVolume(1.5f);  // clamped when it wakes
    auto* button = static_cast<AudioSource*>(world.createObject("Button")->addComponent(made));
    EXPECT_TRUE(button->isPlaying());
    EXPECT_EQ(button->volume(), 1.0f);
    // No frame runs between these setters and the checks, so each change must reach the device
    // directly.
    button->setIgnoreListenerPause(true);
    button->setLoop(true);
    button->setVolume(0.5f);
    EXPECT_TRUE(audio.ignoresListenerPause(button->sourceId()));
    EXPECT_TRUE(audio.loops(button->sourceId()));
    EXPECT_EQ(audio.volume(button->sourceId()), 0.5f);
    AudioListener::setPaused(true);
    // One second is five times the click's length: without the loop it would have ended, and
    // without the ignore flag the pause would silence it.
    runFrames(60);
    EXPECT_TRUE(button->isHeard());
}

TEST_F(AudioWorld, BadVolumeInSceneDataIsClamped) {
    ASSERT_EQ(test::loadSceneText(world, R"({"objects": [{"name": "Loud", "components": [
            {"type": "AudioSource", "fields": {"clip": "howl", "volume": 3}}]}]})",
                                  "loud.json"),
              "");
    AudioSource* loud = source("/Loud");
    // The component reports the clamped value as well, so the 3 from the data does not survive in
    // the field.
    EXPECT_EQ(loud->volume(), 1.0f);
    EXPECT_EQ(audio.volume(loud->sourceId()), 1.0f);
}

TEST(AudioDeviceSwitch, SourcesWorkWithoutADeviceAndMoveWhenOneIsSet) {
    AudioSource::registerType();
    ASSERT_EQ(audioDevice(), nullptr);
    TraceRecorder trace;
    World world;
    auto* music = world.createObject("Music")->addComponent<AudioSource>();
    music->setLoop(true);
    music->play();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(music->sourceId().isNull());
    // The call is traced even though there is no device to play on.
    EXPECT_EQ(trace.named("sound_played").size(), 1u);

    // The world outlives both devices here, so each scope must end, taking the sources off its
    // device, before that device is destroyed.
    NullAudio first;
    NullAudio second;
    {
        AudioDeviceScope useFirst(first);
        // The loop flag was set while there was no device; the component kept it and passed it to
        // the source made now.
        EXPECT_TRUE(first.loops(music->sourceId()));
        music->play();
        {
            // A sound playing when the device changes starts over on the new one.
            AudioDeviceScope useSecond(second);
            EXPECT_EQ(first.sourceCount(), 0u);
            EXPECT_TRUE(second.isPlaying(music->sourceId()));
            EXPECT_TRUE(second.loops(music->sourceId()));
        }
        // Ending the inner scope puts the first device back, and the playing sound moves there
        // with it.
        EXPECT_EQ(second.sourceCount(), 0u);
        EXPECT_TRUE(first.isPlaying(music->sourceId()));
    }
    EXPECT_EQ(first.sourceCount(), 0u);
    EXPECT_FALSE(music->isPlaying());
}

}  // namespace
}  // namespace tp
