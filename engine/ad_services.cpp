/*
 * Setter and getter share one process-wide pointer, null until first set.
 */
#include "engine/ad_services.h"

namespace tp {
namespace {
AdSdk* gSdk = nullptr;
}

void setAdSdk(AdSdk* sdk) {
    gSdk = sdk;
}
AdSdk* adSdk() {
    return gSdk;
}

}  // namespace tp
