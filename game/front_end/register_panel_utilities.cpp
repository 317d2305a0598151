#include "game/front_end/register_panel_utilities.h"

void registerPanelUtilities() {}
