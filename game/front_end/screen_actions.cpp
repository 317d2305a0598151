/*
 * Small steps shared by the front-end screens; each tolerates a missing object, and only the scene
 * load logs it.
 */
#include "game/front_end/screen_actions.h"

#include <string>

#include "engine/log.h"
#include "engine/scene_manager.h"
#include "engine/world.h"
#include "game/ads/mob_ads_network.h"

void startLoadingPanel(tp::World& world, const tp::ObjectRef& panel) {
    // LoadScreen waits in scaled time, so at time scale 0 the panel would appear and never move
    // on.
    world.setTimeScale(1);
    if (tp::SceneObject* p = panel.get()) p->setActive(true);
}

void loadSceneNow(int buildIndex) {
    tp::SceneManager* scenes = tp::SceneManager::current();
    if (scenes == nullptr) {
        tp::logError("no scene manager; cannot load scene " + std::to_string(buildIndex));
        return;
    }
    // A failed load is only logged; the caller gets no result.
    if (auto loaded = scenes->loadScene(buildIndex); !loaded) tp::logError(loaded.error().message);
}

void playIfPresent(const tp::ComponentRef<tp::AudioSource>& source) {
    if (tp::AudioSource* s = source.get()) s->play();
}

void hideBannerIfLive() {
    if (MobAdsNetwork* ads = MobAdsNetwork::live()) ads->HideBanner();
}
