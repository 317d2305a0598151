/*
 * Checks which objects outlive a scene reload: the menu's music object and the ad canvas must each
 * stay the single, original one. FrontEnd builds a world with stored preferences and a null audio
 * backend, loads scenes by build index and steps frames by hand. The tests compare static
 * references with the first object found, and two of them then destroy it to see what the statics
 * hold afterwards.
 */
#include <gtest/gtest.h>

#include "backends/null_audio/null_audio.h"
#include "backends/sqlite_store/sqlite_store.h"
#include "engine/audio_listener.h"
#include "engine/scene_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/register_ui.h"
#include "engine/world.h"
#include "game/ads/native_ad.h"
#include "game/front_end/bgm_loop.h"
#include "game/register_game_types.h"
#include "game/saved_state/game_prefs.h"

namespace tp {
namespace {

struct FrontEnd {
    std::unique_ptr<SqliteStore> store = SqliteStore::openInMemory();
    NullAudio audio;
    AudioDeviceScope scope{audio};
    World world;
    std::unique_ptr<SceneManager> scenes;
    // The music preference is stored before any scene loads: 0 lets the menu track play, 1 keeps
    // it silent.
    explicit FrontEnd(int music) {
        AudioSource::registerType();
        registerUiTypes();
        registerGameTypes();
        GamePrefs::useStore(store.get());
        GamePrefs::SetMusic(music);
        audio.registerClip("menu", 100);
        attachAudio(world);
        auto list = SceneManager::readBuildList(std::string(TP_TEST_FIXTURES) + "/build_list.json");
        scenes = std::make_unique<SceneManager>(world, list.value());
    }
    // GamePrefs holds a raw pointer to the store, so it is cleared here, before the store member
    // is freed.
    ~FrontEnd() {
        scenes.reset();
        GamePrefs::useStore(nullptr);
    }
    // The step after loading lets a duplicate remove itself before a test counts objects. A failed
    // load leaves only this function, not the calling test.
    void load(int index) {
        ASSERT_TRUE(scenes->loadScene(index));
        world.step(1.0 / 60);
    }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
            world.step(1.0 / 60);
    }
};

TEST(MenuMusic, OneObjectPlaysOnAcrossMenuReloads) {
    FrontEnd f(/*music=*/0);
    f.load(0);
    BGMLoop* first = BGMLoop::live();
    ASSERT_NE(first, nullptr);
    AudioSource* track = first->music.get();
    EXPECT_TRUE(track->isPlaying());
    EXPECT_TRUE(track->ignoreListenerPause());
    EXPECT_EQ(track->volume(), 1);
    EXPECT_EQ(BGMLoop::activeScene, 1);
    f.run(2);
    f.load(1);
    f.load(0);  // the menu again: its new copy destroys itself
    EXPECT_EQ(BGMLoop::live(), first);
    EXPECT_EQ(f.world.findAllWithTag("BGMLoop", true).size(), 1u);
    // 120 frames ran before the reloads, about 2 s; a restarted track would read only a frame or
    // so.
    EXPECT_GT(f.audio.playbackSeconds(track->sourceId()), 1.9);  // no restart
}

TEST(MenuMusic, MusicOffStaysSilentAndTheLabelOutlivesTheObject) {
    FrontEnd f(/*music=*/1);
    f.load(0);
    BGMLoop* music = BGMLoop::live();
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->music->isPlaying());  // musicOn does nothing with music off
    music->musicOff();
    EXPECT_EQ(music->music->volume(), 0);
    // Differs from the 1 that loading the menu sets, so a reset would show.
    BGMLoop::activeScene = 4;
    f.world.destroy(&music->object());
    f.world.step(1.0 / 60);
    EXPECT_EQ(BGMLoop::live(), nullptr);
    EXPECT_EQ(BGMLoop::activeScene, 4);
}

TEST(NativeAdCanvas, FirstHolderStaysAndTheReferenceClearsWithIt) {
    FrontEnd f(2);
    f.load(0);
    Canvas* canvas = NativeAd::canvas.get();
    ASSERT_NE(canvas, nullptr);
    f.load(0);
    EXPECT_EQ(NativeAd::canvas.get(), canvas);
    EXPECT_EQ(f.world.findAllWithTag("NativeAd", true).size(), 1u);
    NativeAd::setCanvasEnabled(false);
    EXPECT_FALSE(canvas->enabled());
    f.world.destroy(&canvas->object());
    f.world.step(1.0 / 60);
    EXPECT_FALSE(NativeAd::canvas);
    NativeAd::setCanvasEnabled(true);  // no holder: nothing happens
}

}  // namespace
}  // namespace tp
