/*
 * Finds the current item by scanning the live items for the lowest object id. Hiding its icon
 * takes it out of the next scan, so repeated removals step through the items in creation order.
 */
#include "engine/minimap/minimap_state.h"

#include "engine/log.h"
#include "engine/minimap/minimap_item.h"
#include "engine/scene_object.h"
#include "engine/trace.h"

namespace tp {

MinimapItem* MinimapState::currentItem() const {
    // The item list keeps no order; object ids follow creation order, which the scene fixes.
    MinimapItem* best = nullptr;
    for (MinimapItem* item : MinimapItem::all()) {
        if (!item->isActiveAndEnabled() || !item->iconShown()) continue;
        if (item->object().destroyRequested()) continue;
        // With eligible ids 7, 3 and 5, best goes from 7 to 3 and stays.
        if (best == nullptr || item->object().id() < best->object().id()) best = item;
    }
    return best;
}

void MinimapState::removeCurrentItemIcon() {
    MinimapItem* item = currentItem();
    if (item == nullptr) {
        logDebug("minimap: no item icon left to remove");
        return;
    }
    item->setIconShown(false);
    trace().emit("minimap_icon_removed", {{"path", item->object().path()}});
}

}  // namespace tp
