// How the simulated ad network behaves: how often it fills a request, how long things take,
// whether shows fail, and what the simulated viewer does with a full-screen ad. Tests and input
// scripts change these at run time to walk every path of the game's ad handling.
#pragma once

#include <string>

#include "platform/ad_sdk.h"

namespace tp {

// What the simulated viewer does with an interstitial or rewarded ad once it opens.
enum class SimViewer {
    // Watches for videoSeconds: a rewarded ad then delivers earned-reward, then closed.
    WatchToEnd,
    // Closes after closeAfterSeconds without a reward (or at the end, with the reward, when the
    // video is shorter than that).
    CloseEarly,
};

// Probability, 0..1, that a request of each format is filled.
struct SimFillRates {
    double banner = 1;
    double interstitial = 1;
    double rewarded = 1;
    double native = 1;

    double of(AdFormat format) const {
        switch (format) {
            case AdFormat::Banner:
                return banner;
            case AdFormat::Interstitial:
                return interstitial;
            case AdFormat::Rewarded:
                return rewarded;
            case AdFormat::Native:
                return native;
        }
        return 0;
    }
};

// Every time is in real seconds, >= 0 (videoSeconds > 0). Values out of range are logged once
// and replaced: fill rates are clamped to 0..1, other numbers fall back to their defaults.
struct SimAdSettings {
    SimFillRates fill;
    // From load() to its loaded or failed-to-load event.
    double loadLatencySeconds = 0.5;
    // From initialize() to its completion.
    double initLatencySeconds = 0.2;
    // When true, every show of a loaded full-screen ad fails (failed-to-show, ad used up).
    bool failToShow = false;
    SimViewer viewer = SimViewer::WatchToEnd;
    // Length of a full-screen ad's video.
    double videoSeconds = 5;
    // When a CloseEarly viewer closes, from the show.
    double closeAfterSeconds = 2;
    // How long the landing page of a tapped banner stays open.
    double landingSeconds = 2;
    // What a rewarded ad watched to the end grants.
    Reward reward{"reward", 1};
    // What every filled native request delivers. The advertiser's page is left empty here (the
    // network knows no folder of the game); the app points it at the page shipped in the content
    // folder, content/ads/simulated-advertiser.html.
    NativeAdContent nativeContent{"Simulated native ad", "Open",           "Simulated ad network",
                                  "sim_ad_icon",         "sim_ad_choices", ""};
};

}  // namespace tp
