/*
 * Adds the three menu-screen components to the type registry; "wolfSelection" keeps the lower-case
 * first letter of its class.
 */
#include "game/front_end/register_screens.h"

#include "engine/type_builder.h"
#include "game/front_end/level_selection.h"
#include "game/front_end/menu_buttons.h"
#include "game/front_end/wolf_selection.h"

void registerFrontEndScreens() {
    tp::types().add<MenuButtons>("MenuButtons");
    tp::types().add<wolfSelection>("wolfSelection");
    tp::types().add<LevelSelection>("LevelSelection");
}
