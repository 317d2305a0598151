// The rules every ad request of the game follows, shared by the ad service and the
// self-contained ad components so that they can never drift apart.
//
// Consent comes in two steps, both read from the persistent store at each call (one read
// each, nothing cached):
//   - "Policy" (GamePrefs::GetPolicy) must read exactly 1, the privacy notice accepted,
//     before anything at all is asked of the ad SDK;
//   - "ConsentSet" (GamePrefs::consentSetKey) decides personalisation: only the value 1
//     allows personalised ads, every other value (absent reads 0) asks for non-personalised
//     ones with the extra "npa" = "1".
// Main thread only, like the store.
#pragma once

#include "platform/ad_sdk.h"

// A fresh request: the keyword "game", plus "npa" = "1" unless "ConsentSet" reads 1.
tp::AdRequest adRequestForConsent();

// True once "Policy" reads exactly 1: ads may be requested.
bool adRequestsAllowed();
