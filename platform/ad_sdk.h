// The advertising SDK as the game sees it: initialisation, ad requests, and four ad formats
// (banner views, interstitials, rewarded ads and native ads), each reporting what happened
// through handlers the client attaches. The game reaches ads only through this interface; a
// backend (the simulated local network, or a real SDK's adapter) decides where ads come from.
//
// The contract every backend keeps:
//   - Events are delivered only from pump(), on the thread that calls it (the app calls it once
//     a frame on the main thread, as a pre-frame hook). No handler ever runs inside another
//     call of this interface, so a client may call load(), show() or destroy() on any ad from
//     within a handler. Events that arise during a pump are delivered by a later pump at the
//     earliest.
//   - initialize() calls its completion exactly once, from a later pump.
//   - load() always ends in exactly one of loaded or failed-to-load for that ad, unless it is
//     replaced first: loading again before the result arrives discards the earlier request, and
//     only the latest request's result is delivered.
//   - show() on an interstitial or rewarded ad that has not loaded delivers failed-to-show
//     (never opening). A show uses up the loaded ad whatever happens next: load again for
//     another.
//   - A rewarded ad that opens ends with closed. When the viewer watched it to the end, the
//     earned-reward event comes first and closed right after; a viewer who closes it early
//     gets closed alone. Earned-reward is never delivered after closed.
//   - A destroyed ad gets no further events, even those already on their way, and every later
//     call on it is a harmless no-op. Destroying an ad while it shows ends the show silently.
//
// Ownership: the create functions hand the client a std::unique_ptr it owns; dropping the
// pointer destroys the ad (as destroy() does). An ad may outlive its SDK: it then does nothing
// and gets no events. Handlers are plain std::function values stored in the ad; the client
// attaches one by assigning it and detaches it by clearing it (`ad->handlers() = {}` detaches
// all). A handler may destroy its own ad.
// Threads: every call comes from the thread that pumps (the main thread).
// Units: seconds for time.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tp {

// The four formats. toString() gives the names used in traces.
enum class AdFormat { Banner, Interstitial, Rewarded, Native };

inline const char* toString(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::Native:
            return "native";
    }
    return "unknown";
}

// What an ad request asks for: targeting keywords and key/value extras (the game sends
// "npa" = "1" to ask for non-personalised ads). A plain value: copy it freely.
class AdRequest {
  public:
    // Builds a request: AdRequest::Builder().addKeyword("game").addExtra("npa", "1").build().
    class Builder;

    // Keywords in the order they were added.
    const std::vector<std::string>& keywords() const { return keywords_; }
    bool hasKeyword(std::string_view keyword) const {
        for (const std::string& k : keywords_)
            if (k == keyword) return true;
        return false;
    }
    // Every extra, sorted by key.
    const std::map<std::string, std::string, std::less<>>& extras() const { return extras_; }
    // The value of an extra, or "" when the request does not carry it.
    std::string extra(std::string_view key) const {
        auto it = extras_.find(key);
        return it != extras_.end() ? it->second : std::string();
    }

  private:
    std::vector<std::string> keywords_;
    std::map<std::string, std::string, std::less<>> extras_;
};

class AdRequest::Builder {
  public:
    // Adds a keyword; a keyword already present is not added twice.
    Builder& addKeyword(std::string keyword) {
        for (const std::string& k : request_.keywords_)
            if (k == keyword) return *this;
        request_.keywords_.push_back(std::move(keyword));
        return *this;
    }
    // Sets an extra; setting a key again replaces its value.
    Builder& addExtra(std::string key, std::string value) {
        request_.extras_.insert_or_assign(std::move(key), std::move(value));
        return *this;
    }
    AdRequest build() const { return request_; }

  private:
    AdRequest request_;
};

// How initialize() ended. message is a human-readable note for the log, possibly empty.
struct InitStatus {
    bool ready = false;
    std::string message;
};

// Why a load or a show failed, as a plain text for the log ("No fill.").
struct AdError {
    std::string message;
};

// What a rewarded ad grants when watched to the end.
struct Reward {
    std::string type;
    double amount = 0;
};

// The parts of a native ad the game lays out itself. The image fields name images the
// renderer knows (for the simulated network: generated by our own code). clickUrl is the
// advertiser's page a tap on the ad opens; empty when the ad has none.
struct NativeAdContent {
    std::string headline;
    std::string callToAction;
    std::string advertiser;
    std::string iconImage;
    std::string adChoicesImage;
    std::string clickUrl;
};

// --- banners -----------------------------------------------------------------------------

// SmartBanner spans the full width of the screen, its height chosen by the screen's size.
enum class BannerSize { SmartBanner };
enum class BannerPosition { Top, Bottom };

// opening/closed: the player tapped the banner and a landing page covered the game, then
// went away again.
struct BannerHandlers {
    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onClosed;
};

// A banner is visible from creation: it appears as soon as an ad has loaded, unless hide()
// was called. A failed load shows nothing.
class BannerView {
  public:
    virtual ~BannerView() = default;
    virtual BannerHandlers& handlers() = 0;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Frees the ad; no event follows. Calling it twice is harmless.
    virtual void destroy() = 0;
};

// --- interstitials -----------------------------------------------------------------------

struct InterstitialHandlers {
    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void(const AdError&)> onFailedToShow;
    std::function<void()> onClosed;
};

// A full-screen ad shown at a natural pause. Events: loaded or failed-to-load after load();
// after show(): opening then closed, or failed-to-show.
class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual InterstitialHandlers& handlers() = 0;
    virtual void load(const AdRequest& request) = 0;
    // True from the loaded event until show() or the next load().
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

// --- rewarded ads ------------------------------------------------------------------------

struct RewardedHandlers {
    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void(const AdError&)> onFailedToShow;
    std::function<void(const Reward&)> onUserEarnedReward;
    std::function<void()> onClosed;
};

// A full-screen video that grants a reward when watched to the end. After show(): opening,
// then earned-reward and closed (watched to the end) or closed alone (closed early); or
// failed-to-show instead of all of them.
class RewardedAd {
  public:
    virtual ~RewardedAd() = default;
    virtual RewardedHandlers& handlers() = 0;
    virtual void load(const AdRequest& request) = 0;
    // True from the loaded event until show() or the next load().
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

// --- native ads --------------------------------------------------------------------------

struct NativeAdHandlers {
    std::function<void(const NativeAdContent&)> onLoaded;
    std::function<void(const AdError&)> onFailedToLoad;
};

// Fetches native ads for one ad unit; each successful load delivers one NativeAdContent,
// which the client copies if it keeps it.
class NativeAdLoader {
  public:
    virtual ~NativeAdLoader() = default;
    virtual NativeAdHandlers& handlers() = 0;
    virtual void load(const AdRequest& request) = 0;
    virtual void destroy() = 0;
};

// --- the SDK -----------------------------------------------------------------------------

class AdSdk {
  public:
    virtual ~AdSdk() = default;

    // Starts the SDK; onComplete runs once, from a later pump(), when it is ready. Calling it
    // again starts again and completes again.
    virtual void initialize(std::function<void(InitStatus)> onComplete) = 0;
    // Whether the app pauses while an ad has taken it to the background. Only iOS SDKs act on
    // it; elsewhere it is accepted and ignored.
    virtual void setIosAppPauseOnBackground(bool pause) = 0;

    virtual std::unique_ptr<BannerView> createBanner(std::string_view adUnitId, BannerSize size,
                                                     BannerPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> createInterstitial(std::string_view adUnitId) = 0;
    virtual std::unique_ptr<RewardedAd> createRewarded(std::string_view adUnitId) = 0;
    virtual std::unique_ptr<NativeAdLoader> createNativeAdLoader(std::string_view adUnitId) = 0;

    // Delivers every event that is due, on the calling thread, in the order they arose.
    // realSeconds is the real (unscaled) time since the last pump, >= 0: ads go on while the
    // game's time scale is 0. Not reentrant: a handler must not call pump().
    // Cost: linear in the number of pending events per event delivered (a handful at most).
    virtual void pump(double realSeconds) = 0;
};

}  // namespace tp
