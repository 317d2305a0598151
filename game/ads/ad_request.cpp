#include "game/ads/ad_request.h"

#include "game/saved_state/game_prefs.h"

tp::AdRequest adRequestForConsent() {
    // An absent key reads 0, which is "no consent": the request then asks for
    // non-personalised ads, the safe choice for a player who never said yes.
    const int consent = GamePrefs::store().getInt(GamePrefs::consentSetKey);
    tp::AdRequest::Builder builder;
    builder.addKeyword("game");
    if (consent != 1) builder.addExtra("npa", "1");
    return builder.build();
}

bool adRequestsAllowed() {
    return GamePrefs::GetPolicy() == 1;
}
