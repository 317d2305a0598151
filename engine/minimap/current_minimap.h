// The current minimap: the one the level scripts drive. The app may set its own (one that also
// draws); with none set, minimap() answers with a process-wide MinimapState, so readers never
// check for null. Not owned. Main thread only.
#pragma once

#include "platform/minimap.h"

namespace tp {

// Makes minimap current (nullptr for the process-wide MinimapState).
void setMinimap(Minimap* minimap);
// Never null.
Minimap* minimap();

}  // namespace tp
