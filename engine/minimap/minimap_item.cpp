#include "engine/minimap/minimap_item.h"

#include "engine/type_builder.h"

namespace tp {

namespace {

// Every item alive, so the minimap needs no world. Components are made and destroyed on the
// main thread only, which is what keeps this plain list safe.
std::vector<MinimapItem*>& registry() {
    static std::vector<MinimapItem*> all;
    return all;
}

}  // namespace

MinimapItem::MinimapItem() {
    registryIndex_ = registry().size();
    registry().push_back(this);
}

MinimapItem::~MinimapItem() {
    // Removal swaps the last entry into the freed place, so the list keeps no order.
    std::vector<MinimapItem*>& items = registry();
    MinimapItem* last = items.back();
    items[registryIndex_] = last;
    last->registryIndex_ = registryIndex_;
    items.pop_back();
}

void MinimapItem::describe(TypeBuilder<MinimapItem>& t) {
    t.field("icon", &MinimapItem::icon_);
}

const std::vector<MinimapItem*>& MinimapItem::all() {
    return registry();
}

}  // namespace tp
