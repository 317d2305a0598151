#include "game/front_end/register_screens.h"

void registerFrontEndScreens() {}
