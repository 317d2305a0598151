// Shared helpers for the simulated ad network's tests: handlers that write what they receive
// into one list, and a frame loop.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "backends/sim_ad_network/sim_ad_network.h"
#include "engine/trace.h"

namespace tp::test {

constexpr double kFrame = 1.0 / 60.0;

// Pumps the network frame by frame for the given seconds.
inline void runFor(SimAdNetwork& network, double seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i)
        network.pump(kFrame);
}

// Every event an ad's handlers received, in order: "loaded", "failed_to_load: No fill.",
// "opened", "failed_to_show: ...", "earned_reward: coins 3", "closed".
struct EventLog {
    std::vector<std::string> events;

    void attach(BannerView& ad) {
        auto& h = ad.handlers();
        h.onLoaded = [this] { events.emplace_back("loaded"); };
        h.onFailedToLoad = [this](const AdError& e) { failed("failed_to_load", e); };
        h.onOpening = [this] { events.emplace_back("opened"); };
        h.onClosed = [this] { events.emplace_back("closed"); };
    }
    void attach(InterstitialAd& ad) {
        auto& h = ad.handlers();
        h.onLoaded = [this] { events.emplace_back("loaded"); };
        h.onFailedToLoad = [this](const AdError& e) { failed("failed_to_load", e); };
        h.onOpening = [this] { events.emplace_back("opened"); };
        h.onFailedToShow = [this](const AdError& e) { failed("failed_to_show", e); };
        h.onClosed = [this] { events.emplace_back("closed"); };
    }
    void attach(RewardedAd& ad) {
        auto& h = ad.handlers();
        h.onLoaded = [this] { events.emplace_back("loaded"); };
        h.onFailedToLoad = [this](const AdError& e) { failed("failed_to_load", e); };
        h.onOpening = [this] { events.emplace_back("opened"); };
        h.onFailedToShow = [this](const AdError& e) { failed("failed_to_show", e); };
        h.onUserEarnedReward = [this](const Reward& r) {
            char amount[32];
            std::snprintf(amount, sizeof amount, "%g", r.amount);
            events.push_back("earned_reward: " + r.type + " " + amount);
        };
        h.onClosed = [this] { events.emplace_back("closed"); };
    }
    void attach(NativeAdLoader& ad) {
        auto& h = ad.handlers();
        h.onLoaded = [this](const NativeAdContent& c) {
            events.push_back("loaded: " + c.headline);
        };
        h.onFailedToLoad = [this](const AdError& e) { failed("failed_to_load", e); };
    }

  private:
    void failed(const char* what, const AdError& e) {
        events.push_back(std::string(what) + ": " + e.message);
    }
};

// The "result" field of every ad_result event, in order.
inline std::vector<std::string> traceResults(const TraceRecorder& recorder) {
    std::vector<std::string> out;
    for (const TraceEvent& e : recorder.named("ad_result"))
        out.push_back(e.text("result"));
    return out;
}

inline AdRequest gameRequest() {
    return AdRequest::Builder().addKeyword("game").addExtra("npa", "1").build();
}

}  // namespace tp::test
