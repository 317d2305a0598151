#include "game/ads/native_ad.h"

#include "engine/type_builder.h"
#include "engine/ui/canvas.h"
#include "engine/world.h"

tp::ComponentRef<tp::Canvas> NativeAd::canvas;

void NativeAd::describe(tp::TypeBuilder<NativeAd>&) {}

void NativeAd::setCanvasEnabled(bool enabled) {
    if (tp::Canvas* c = canvas.get()) c->setEnabled(enabled);
}

void NativeAd::awake() {
    if (!canvas) canvas = getComponent<tp::Canvas>();
    // A holder arriving with a later load of its scene is the second one found: it goes, and
    // the canvas registered first stays.
    auto holders = world().findAllWithTag("NativeAd", true);
    if (holders.size() >= 2) world().destroy(holders[1]);
    object().setSurvivesLoads(true);
}
