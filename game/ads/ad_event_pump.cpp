#include "game/ads/ad_event_pump.h"

#include "engine/ad_services.h"
#include "engine/component.h"
#include "engine/world.h"
#include "game/ads/mob_ads_network.h"

tp::ComponentRef<tp::Component> AdEventPump::pumper;

void AdEventPump::pumpFor(tp::Component& caller) {
    // The service pumps in its own update; a second pump in the same frame would hand events
    // on early and break the once-a-frame rhythm the SDK's timings are written for.
    if (MobAdsNetwork* service = MobAdsNetwork::live(); service && service->isActiveAndEnabled())
        return;
    tp::Component* current = pumper.get();
    if (current == nullptr || !current->isActiveAndEnabled()) {
        pumper = &caller;
        current = &caller;
    }
    if (current != &caller) return;
    // Real seconds: ads go on while the game is frozen at time scale 0.
    if (tp::AdSdk* sdk = tp::adSdk()) sdk->pump(caller.world().time().unscaledDeltaTime);
}
