// Delivers the advertising SDK's events for the self-contained ad components (BannerNativeAds,
// RewardedVideo) when the game's ad service is not there to do it.
//
// The SDK delivers its events only from pump() (platform/ad_sdk.h), so every handler runs on
// the main thread inside some component's update. The ad service (MobAdsNetwork) pumps the one
// SDK every frame in its own update; the SDK must be pumped exactly once a frame, so:
//   - while a service object is alive and running (MobAdsNetwork::live(), active and enabled),
//     the self-contained components never pump;
//   - otherwise the first of them to call pumpFor() in a frame becomes the pumping component
//     and pumps from its update, once a frame; the others leave the pumping to it.
// When the pumping component is destroyed or switched off, the next caller takes over.
// Main thread only.
#pragma once

#include "engine/object_ref.h"

namespace tp {
class Component;
}

class AdEventPump {
  public:
    AdEventPump() = delete;

    // Called once a frame from the update of every component that owns SDK ads. Cost: one
    // pump of the SDK (a handful of events) at most.
    static void pumpFor(tp::Component& caller);

    // The component that pumps while no service runs; empty once it is destroyed.
    static tp::ComponentRef<tp::Component> pumper;
};
