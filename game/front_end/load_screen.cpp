/*
 * Drives the loading panel. start() begins the background load but holds back its activation,
 * update() moves the bar, and loadScene() releases the new scene after 3 scaled seconds. One frame
 * later a failed load passes to loadFailed(), which changes the caption and turns to scene 0.
 * loadingOperation_ links these steps and stays empty when there is no scene manager.
 */
#include "game/front_end/load_screen.h"

#include "engine/log.h"
#include "engine/scene_manager.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/world.h"
#include "game/ads/mob_ads_network.h"
#include "game/ads/native_ad.h"
#include "game/front_end/screen_actions.h"

namespace {
constexpr int kMainMenu = 0;
constexpr const char* kCannotLoad = "This place could not be loaded. Back to the main menu...";
}  // namespace

void LoadScreen::describe(tp::TypeBuilder<LoadScreen>& t) {
    t.field("sceneToLoad", &LoadScreen::sceneToLoad)
        .field("loadingImage", &LoadScreen::loadingImage)
        .field("loadingBar", &LoadScreen::loadingBar)
        .field("loadingText", &LoadScreen::loadingText)
        .field("time", &LoadScreen::time);
}

void LoadScreen::start() {
    NativeAd::setCanvasEnabled(true);
    if (MobAdsNetwork* ads = MobAdsNetwork::live()) ads->HideBanner();
    if (tp::SceneManager* scenes = tp::SceneManager::current()) {
        loadingOperation_ = scenes->loadSceneAsync(sceneToLoad);
        // Without this hold the new scene could take over as soon as it is loaded, before the bar
        // is full.
        loadingOperation_->allowSceneActivation = false;
    } else {
        tp::logError("loading screen: no scene manager; cannot load scene " +
                     std::to_string(sceneToLoad));
    }
    if (tp::SceneObject* image = loadingImage.get()) image->setActive(true);
    startRoutine(loadScene());
}

void LoadScreen::update() {
    time += world().time().deltaTime;
    // At 1.5 seconds the bar is half full (1.5 / 3.0 = 0.5). The 3.0 has to match the sum of the
    // two waits in loadScene().
    if (tp::Image* bar = loadingBar.get()) bar->setFillAmount(time / 3.0f);
}

tp::Routine LoadScreen::loadScene() {
    co_await tp::waitScaled(1.5);
    co_await tp::waitScaled(1.5);
    NativeAd::setCanvasEnabled(false);
    if (loadingOperation_) loadingOperation_->allowSceneActivation = true;
    if (tp::SceneObject* image = loadingImage.get()) image->setActive(true);
    // Without a scene manager there is no result to inspect; start() has already logged that.
    if (!loadingOperation_) co_return;
    // A good scene replaces this one at the end of this frame, and this routine ends with it.
    co_await tp::nextFrame();
    if (loadingOperation_->failed()) startRoutine(loadFailed(loadingOperation_->error()));
}

// The error is taken by value, so the routine keeps its own copy instead of relying on the load
// operation's string.
tp::Routine LoadScreen::loadFailed(std::string error) {
    tp::trace().emit("scene_load_failed", {{"index", sceneToLoad}, {"error", error}});
    // Scene 0 is also the fallback, so going on would request the very scene that has just failed.
    if (sceneToLoad == kMainMenu) {
        if (tp::Label* text = loadingText.get())
            text->setText("The main menu could not be loaded.");
        co_return;
    }
    if (tp::Label* text = loadingText.get()) text->setText(kCannotLoad);
    co_await tp::waitScaled(2.0);
    loadSceneNow(kMainMenu);
}
