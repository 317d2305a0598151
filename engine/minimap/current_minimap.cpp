/*
 * Holds one process-wide pointer, with a built-in minimap answering while it is null.
 */
#include "engine/minimap/current_minimap.h"

#include "engine/minimap/minimap_state.h"

namespace tp {

namespace {

Minimap*& currentMinimap() {
    static Minimap* current = nullptr;
    return current;
}

MinimapState& defaultMinimap() {
    // Built when first needed and then kept, so its target outlasts a switch to another minimap.
    static MinimapState state;
    return state;
}

}  // namespace

void setMinimap(Minimap* minimap) {
    currentMinimap() = minimap;
}

Minimap* minimap() {
    Minimap* current = currentMinimap();
    return current != nullptr ? current : &defaultMinimap();
}

}  // namespace tp
