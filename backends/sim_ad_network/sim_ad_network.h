// The simulated local ad network: a complete AdSdk that serves ads from nowhere, keeping the
// contract of platform/ad_sdk.h exactly. Requests are filled by chance (a fill rate per format,
// drawn from the network's own seeded generator, so a seed reproduces a run), results arrive
// after a latency, and full-screen ads play a "video" that a simulated viewer watches to the
// end or closes early. The window draws a countdown overlay with a close button from
// isShowing(), remainingSeconds() and closeNow(); headless runs let the viewer setting decide.
//
// Time is the network's own clock, advanced only by pump(realSeconds); every event is
// delivered from pump() on the caller's thread. A show's video starts at show() and its events
// fall due on that clock: opening at once (the next pump), then after the video (or the early
// close) earned-reward and closed.
//
// Trace events (one per request and one per delivered event; destroyed ads leave none):
//   "ad_request" {format, unit, npa ("1" or "" when the request has no npa extra), keywords
//                 (comma-separated, in order)}
//   "ad_result"  {format, unit, result (loaded|failed_to_load|opened|failed_to_show|
//                 earned_reward|closed), message (only for failures)}
//
// Only one full-screen ad shows at a time: showing another meanwhile fails to show. Settings
// changed at run time apply to later requests and shows; events already on their way keep
// the times they were given.
// Cost: O(1) per call except pump(), which is linear in the pending events per delivery.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/sim_ad_network/sim_ad_settings.h"
#include "platform/ad_sdk.h"

namespace tp {

// A banner the renderer should draw now (loaded, shown, not destroyed).
struct SimBannerState {
    std::string unit;
    BannerSize size = BannerSize::SmartBanner;
    BannerPosition position = BannerPosition::Top;
};

class SimAdNetwork final : public AdSdk {
  public:
    // Failure messages, as delivered in AdError::message and the trace.
    static constexpr const char* kNoFillMessage = "No fill.";
    static constexpr const char* kNotLoadedMessage = "The ad has not loaded.";
    static constexpr const char* kShowFailedMessage = "The ad could not be shown.";
    static constexpr const char* kAlreadyShowingMessage = "Another ad is already showing.";

    explicit SimAdNetwork(SimAdSettings settings = {}, std::uint64_t seed = 1);
    ~SimAdNetwork() override;
    SimAdNetwork(const SimAdNetwork&) = delete;
    SimAdNetwork& operator=(const SimAdNetwork&) = delete;

    // --- behaviour -----------------------------------------------------------------------
    const SimAdSettings& settings() const;
    // Replaces the settings for later requests and shows (out-of-range values are logged once
    // and replaced, see SimAdSettings).
    void setSettings(SimAdSettings settings);
    // Restarts the fill draws from a seed: the same seed and the same calls give the same
    // fills.
    void reseed(std::uint64_t seed);

    // --- the full-screen overlay ---------------------------------------------------------
    // True from a successful show() of an interstitial or rewarded ad until it closes (the
    // viewer's time is up, or closeNow()).
    bool isShowing() const;
    // The format showing, or nullopt.
    std::optional<AdFormat> showingFormat() const;
    // Seconds of video left in the ad showing (0 when none shows or its video has ended).
    double remainingSeconds() const;
    // The close button: ends the ad showing at once. Before the video's end a rewarded ad
    // grants no reward. Its closed event comes from the next pump. Returns false when no ad
    // was showing.
    bool closeNow();

    // --- banners -------------------------------------------------------------------------
    // Banners to draw, in creation order.
    std::vector<SimBannerState> visibleBanners() const;
    // The player taps the most recently created visible banner: opening from the next pump,
    // closed landingSeconds later. Returns false when no banner is visible.
    bool clickBanner();

    // The network's clock: the sum of every pump's seconds.
    double now() const;

    // --- AdSdk ---------------------------------------------------------------------------
    void initialize(std::function<void(InitStatus)> onComplete) override;
    void setIosAppPauseOnBackground(bool pause) override;
    std::unique_ptr<BannerView> createBanner(std::string_view adUnitId, BannerSize size,
                                             BannerPosition position) override;
    std::unique_ptr<InterstitialAd> createInterstitial(std::string_view adUnitId) override;
    std::unique_ptr<RewardedAd> createRewarded(std::string_view adUnitId) override;
    std::unique_ptr<NativeAdLoader> createNativeAdLoader(std::string_view adUnitId) override;
    void pump(double realSeconds) override;

    // The network's state, shared with the ads it creates so an ad that outlives the network
    // can tell and do nothing.
    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace tp
