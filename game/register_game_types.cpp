/*
 * Fills the shared type registry, tying each component class to a text name. The classes named
 * here are added directly, and four helper functions then add the remaining groups.
 */
#include "game/register_game_types.h"

#include "engine/type_builder.h"
#include "game/ads/mob_ads_network.h"
#include "game/ads/native_ad.h"
#include "game/ads/rewarded_coins.h"
#include "game/creatures/register_combat.h"
#include "game/creatures/register_creature_utilities.h"
#include "game/front_end/bgm_loop.h"
#include "game/front_end/load_screen.h"
#include "game/front_end/register_panel_utilities.h"
#include "game/front_end/register_screens.h"
#include "game/level_play/book_reading_script.h"
#include "game/level_play/counter.h"
#include "game/level_play/fail_level.h"
#include "game/level_play/finish.h"
#include "game/level_play/game_play_btns.h"
#include "game/level_play/game_play_manager.h"
#include "game/level_play/game_play_references.h"
#include "game/level_play/level.h"
#include "game/level_play/sound_controller.h"
#include "game/level_play/timer.h"
#include "game/level_play/tutorial.h"
#include "game/saved_state/manage_coins.h"

void registerGameTypes() {
    // The name is a separate literal that does not follow a rename of the class. Lookups by name
    // depend on this text, so keep it unchanged when only the C++ name changes.
    tp::types().add<BookReadingScript>("BookReadingScript");
    tp::types().add<Counter>("Counter");
    tp::types().add<failLevel>("failLevel");
    // Plane has no header of its own in the list above; its declaration arrives through one of the
    // others.
    tp::types().add<Plane>("Plane");
    tp::types().add<Finish>("Finish");
    tp::types().add<GamePlayBtns>("GamePlayBtns");
    tp::types().add<GamePlayManager>("GamePlayManager");
    tp::types().add<GamePlayReferences>("GamePlayReferences");
    tp::types().add<Level>("Level");
    tp::types().add<SoundController>("SoundController");
    tp::types().add<Timer>("Timer");
    tp::types().add<tutorial>("tutorial");
    tp::types().add<LoadScreen>("LoadScreen");
    tp::types().add<BGMLoop>("BGMLoop");
    tp::types().add<NativeAd>("NativeAd");
    tp::types().add<MobAdsNetwork>("MobAdsNetwork");
    tp::types().add<RewardedCoins>("RewardedCoins");
    tp::types().add<ManageCoins>("ManageCoins");
    // Each of these functions keeps its own list, so a component added to one of those groups
    // needs neither an include nor a line here.
    registerFrontEndScreens();
    registerPanelUtilities();
    registerCombatTypes();
    registerCreatureUtilities();
}
