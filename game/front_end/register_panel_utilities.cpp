/*
 * Adds five component types to the type registry. The names are plain strings, separate from the
 * class identifiers, so renaming a class does not change its registered name.
 */
#include "game/front_end/register_panel_utilities.h"

#include "engine/type_builder.h"
#include "game/ads/banner_native_ads.h"
#include "game/ads/rewarded_video.h"
#include "game/front_end/smooth_follow.h"
#include "game/front_end/ui_manager.h"
#include "game/front_end/ui_slide_in.h"

void registerPanelUtilities() {
    tp::types().add<UIManager>("UIManager");
    tp::types().add<UISlideIn>("UISlideIn");
    tp::types().add<SmoothFollow>("SmoothFollow");
    tp::types().add<BannerNativeAds>("BannerNativeAds");
    tp::types().add<RewardedVideo>("RewardedVideo");
}
