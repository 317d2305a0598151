// Registers the component types of the panel utilities, the follow camera and the self-contained ad
// components.
#pragma once

void registerPanelUtilities();
