// The advertising SDK the game's ad service talks to. The app sets it (the simulated network
// in every build for now); with none set, the ad service loads nothing and every rewarded
// request fails at once.
#pragma once

#include "platform/ad_sdk.h"

namespace tp {

// Not owned; nullptr for none.
void setAdSdk(AdSdk* sdk);
AdSdk* adSdk();

}  // namespace tp
