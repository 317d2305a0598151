/*
 * Drives the advertising SDK from one object that survives scene loads. InitializeAds checks
 * consent and network, starts the SDK, and its answer reaches onInitialized, which calls loadAll
 * to request the formats in use. Each request passes through sdkIfAllowed, so consent is tested
 * again every time. Handlers set on the ad objects run when update pumps the SDK; they keep the
 * show and hide flags right, load the next interstitial or rewarded video, and leave a delivered
 * native ad for update to put on the panel. WithdrawConsent undoes the loading, and a later
 * InitializeAds loads again without restarting the SDK.
 */
#include "game/ads/mob_ads_network.h"

#include "engine/ad_services.h"
#include "engine/device_services.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/ui/label.h"
#include "engine/ui/raw_image.h"
#include "engine/world.h"
#include "game/ads/ad_request.h"
#include "game/saved_state/game_prefs.h"

tp::ComponentRef<MobAdsNetwork> MobAdsNetwork::instance;
std::string MobAdsNetwork::outputMessage;
// True means the banner counts as shown, not merely that it exists: HideBanner clears it while
// bannerView_ lives on, and ShowBanner calls show() only when it is false.
bool MobAdsNetwork::isBannerCreated = false;

namespace {

void debugLog(const std::string& text) {
    tp::device().debugLog(text);
}

// Runs a caller's rewarded-video callback, and says so in the trace.
void runCallback(const std::function<void()>& callback, const char* which) {
    // An empty callback leaves no trace event either, so the trace lists only callbacks that
    // really ran.
    if (!callback) return;
    tp::trace().emit("ad_callback", {{"callback", which}});
    callback();
}

// "letters.digits_and.underscores": dot-separated parts, each starting with a letter.
bool wellFormedPackageName(const std::string& name) {
    // partStart is true while the next character has to open a part. "com.game_1" passes;
    // "com..game" fails at the second dot, "com.1game" at the digit, and "com." at the final
    // return, because its last part never began.
    if (name.empty() || name.size() > 255) return false;
    bool partStart = true;
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (c == '.') {
            if (partStart) return false;
            partStart = true;
        } else if (partStart) {
            if (!letter) return false;
            partStart = false;
        } else if (!letter && !digit && c != '_') {
            return false;
        }
    }
    return !partStart;
}

}  // namespace

// Members are registered under quoted names, so a renamed member does not change its registered
// name by itself. The cast on RateUs picks the overload without a parameter; the bare name would
// be ambiguous.
void MobAdsNetwork::describe(tp::TypeBuilder<MobAdsNetwork>& t) {
    t.field("BannerID", &MobAdsNetwork::BannerID)
        .field("RewardedVideoId", &MobAdsNetwork::RewardedVideoId)
        .field("RewardedInterstitialId", &MobAdsNetwork::RewardedInterstitialId)
        .field("NativeId", &MobAdsNetwork::NativeId)
        .field("PackageName", &MobAdsNetwork::PackageName)
        .field("RatePage", &MobAdsNetwork::RatePage)
        .field("InterstitialIds", &MobAdsNetwork::InterstitialIds)
        .field("bannerUsed", &MobAdsNetwork::bannerUsed)
        .field("intersitialUsed", &MobAdsNetwork::intersitialUsed)
        .field("rewardedAdUsed", &MobAdsNetwork::rewardedAdUsed)
        .field("nativeAdUsed", &MobAdsNetwork::nativeAdUsed)
        .field("adNativePanel", &MobAdsNetwork::adNativePanel)
        .field("adIcon", &MobAdsNetwork::adIcon)
        .field("adChoices", &MobAdsNetwork::adChoices)
        .field("adHeadline", &MobAdsNetwork::adHeadline)
        .field("adCallToAction", &MobAdsNetwork::adCallToAction)
        .field("adAdvertiser", &MobAdsNetwork::adAdvertiser)
        .method("InitializeAds", &MobAdsNetwork::InitializeAds)
        .method("ShowBanner", &MobAdsNetwork::ShowBanner)
        .method("HideBanner", &MobAdsNetwork::HideBanner)
        .method("ShowInterstitial", &MobAdsNetwork::ShowInterstitial)
        .method("NativeAdClicked", &MobAdsNetwork::NativeAdClicked)
        .method("RateUs", static_cast<void (MobAdsNetwork::*)()>(&MobAdsNetwork::RateUs));
}

void MobAdsNetwork::awake() {
    if (instance && instance.get() != this) {
        // The first scene loaded again: the service of the first load stays.
        duplicate_ = true;
        // duplicate_ is set before the object is given up, so a start() that still reaches it does
        // nothing, and instance keeps pointing to the first service.
        world().destroy(&object());
        return;
    }
    object().setSurvivesLoads(true);
    instance = this;
}

void MobAdsNetwork::start() {
    if (duplicate_) return;
    if (!initialized) {
        if (PackageName.empty())
            tp::logError("Enter a valid package name in inspector view!");
        else
            debugLog("Package Name IS :" + PackageName);
    }
    // The panel stays off until fillNativePanel has an ad to put on it.
    if (tp::SceneObject* panel = adNativePanel.get()) panel->setActive(false);
}

void MobAdsNetwork::update() {
    // The SDK is pumped before the flag is read, so a native ad delivered by this pump reaches the
    // panel in the same frame. Unscaled time keeps ad events coming while the time scale is 0.
    if (tp::AdSdk* sdk = tp::adSdk()) sdk->pump(world().time().unscaledDeltaTime);
    if (!nativeLoaded) return;
    nativeLoaded = false;
    fillNativePanel();
}

// Any kind of connection counts as online; no server is contacted to prove it.
bool MobAdsNetwork::online() const {
    return tp::device().internetReachability() != tp::Reachability::None;
}

// --- initialisation ----------------------------------------------------------------------

tp::AdSdk* MobAdsNetwork::sdkIfAllowed() {
    // Read at every load: a withdrawal stops the very next request.
    return adRequestsAllowed() ? tp::adSdk() : nullptr;
}

void MobAdsNetwork::InitializeAds() {
    // No request of any kind before the player has accepted the privacy notice.
    if (GamePrefs::GetPolicy() != 1) return;
    // The SDK is already running, so a repeated call does nothing unless consent was withdrawn in
    // between; then the ads that were dropped are loaded again.
    if (initialized) {
        if (withdrawn_) {
            withdrawn_ = false;
            loadAll();
        }
        return;
    }
    // Consent has come back before the SDK was ready. Clearing the flag here lets a pending answer
    // go on to loadAll in onInitialized.
    withdrawn_ = false;
    tp::AdSdk* sdk = tp::adSdk();
    if (sdk == nullptr) return;
    if (online()) {
        // Asked again before the SDK answered: the one pending answer completes it.
        if (initializing_) return;
        initializing_ = true;
        // The answer may arrive after this object is gone; the reference then yields null and the
        // answer is dropped.
        tp::ComponentRef<MobAdsNetwork> self(this);
        sdk->initialize([self](tp::InitStatus) {
            if (MobAdsNetwork* service = self.get()) service->onInitialized();
        });
        sdk->setIosAppPauseOnBackground(true);
        return;
    }
    // Offline: try again after a delay instead of giving up for the run.
    if (!initialized) startRoutine(InitializeWithTimeDelay());
}

tp::Routine MobAdsNetwork::InitializeWithTimeDelay() {
    // One waiting retry is enough. Further offline calls during the five seconds end here, so
    // repeated calls do not pile up parallel retries.
    if (initializedCalled) {
        co_await tp::waitReal(0);
        co_return;
    }
    initializedCalled = true;
    co_await tp::waitReal(5);
    // Cleared before the new attempt: if the device is still offline, InitializeAds starts this
    // routine again, and a flag left set would end it at once and stop the retries.
    initializedCalled = false;
    InitializeAds();
}

void MobAdsNetwork::onInitialized() {
    initializing_ = false;
    if (initialized) return;
    // Set even when consent was withdrawn meanwhile, because the SDK itself is running; a later
    // InitializeAds then takes its short path and only loads the ads.
    initialized = true;
    // Consent withdrawn while the SDK was starting: nothing is loaded.
    if (withdrawn_) return;
    loadAll();
}

void MobAdsNetwork::loadAll() {
    if (intersitialUsed) LoadInterstitial(0);
    // A banner the screens want hidden is not requested now; the next ShowBanner finds no view and
    // requests it.
    if (bannerUsed && statusOfBanner == BannerStatus::Show) RequestBanner();
    if (rewardedAdUsed) CreateAndLoadRewardedAd();
    if (nativeAdUsed) RequestNativeAd();
    // Index 0 was requested above, so the rotation goes on from there and the next interstitial
    // uses index 1.
    interstitialCounter = 0;
}

void MobAdsNetwork::WithdrawConsent() {
    withdrawn_ = true;
    if (bannerView_) {
        bannerView_->destroy();
        bannerView_.reset();
    }
    isBannerCreated = false;
    if (interstitial_) {
        // Handlers go before destroy(), so that no closing event of this ad can call
        // LoadInterstitial during the withdrawal.
        interstitial_->handlers() = {};
        interstitial_->destroy();
        interstitial_.reset();
    }
    // A video on show keeps its object and handlers, so its reward still reaches the caller. When
    // it closes, onClosed asks for another one, and sdkIfAllowed refuses while consent is missing.
    if (rewardedAd_ && !rewardedShowing_) {
        RemoveRewardedEvents();
        rewardedAd_.reset();
    }
    if (nativeLoader_) {
        nativeLoader_->handlers() = {};
        nativeLoader_.reset();
    }
    // A native ad may be stored but not yet on the panel; with the flag left set, the next update
    // would fill the panel and switch it on again.
    nativeLoaded = false;
    shownAdPage_.clear();
    if (tp::SceneObject* panel = adNativePanel.get()) panel->setActive(false);
}

tp::AdRequest MobAdsNetwork::CreateAdRequest() const {
    // The same rules as every other ad component of the game, kept in one place.
    return adRequestForConsent();
}

// --- banner ------------------------------------------------------------------------------

void MobAdsNetwork::RequestBanner() {
    tp::AdSdk* sdk = sdkIfAllowed();
    if (sdk == nullptr) return;
    // Only one banner view exists at a time; the old one is destroyed through the SDK before its
    // object is released.
    if (bannerView_) {
        bannerView_->destroy();
        bannerView_.reset();
    }
    bannerView_ = sdk->createBanner(BannerID, tp::BannerSize::SmartBanner, tp::BannerPosition::Top);
    auto& h = bannerView_->handlers();
    h.onLoaded = [this] {
        debugLog("HandleAdLoaded event received");
        if (statusOfBanner == BannerStatus::Hide) {
            // Loaded while the screens want it hidden: hide it for real.
            isBannerCreated = false;
            if (bannerView_) bannerView_->hide();
        } else {
            isBannerCreated = true;
            ShowBanner();
        }
    };
    h.onFailedToLoad = [](const tp::AdError& e) {
        debugLog("HandleFailedToReceiveAd event received with message: " + e.message);
    };
    h.onOpening = [] { debugLog("HandleAdOpened event received"); };
    h.onClosed = [] { debugLog("HandleAdClosed event received"); };
    bannerView_->load(CreateAdRequest());
    isBannerCreated = true;
}

void MobAdsNetwork::ShowBanner() {
    // The wish is recorded even before the SDK runs; loadAll and the banner's onLoaded handler
    // read it later.
    statusOfBanner = BannerStatus::Show;
    if (!initialized) return;
    if (!bannerView_) {
        RequestBanner();
        return;
    }
    if (!isBannerCreated) {
        isBannerCreated = true;
        bannerView_->show();
    }
}

void MobAdsNetwork::HideBanner() {
    statusOfBanner = BannerStatus::Hide;
    if (!initialized) return;
    // A second hide, or one before any banner was requested, changes nothing but the status.
    if (isBannerCreated) {
        isBannerCreated = false;
        if (bannerView_) bannerView_->hide();
    }
}

// --- interstitials -----------------------------------------------------------------------

void MobAdsNetwork::LoadInterstitial(int id) {
    tp::AdSdk* sdk = sdkIfAllowed();
    if (sdk == nullptr) return;
    // This test has to come before the range check: with an empty list every index is out of
    // range, and the two LoadInterstitial overloads would call each other without end.
    if (InterstitialIds.empty()) {
        // Nothing to rotate over: interstitials are off for this run.
        if (intersitialUsed)
            debugLog("No interstitial ad units are set; interstitials are skipped");
        intersitialUsed = false;
        return;
    }
    // An index outside the list falls back to the rotation, which passes on only valid indexes.
    if (id < 0 || static_cast<std::size_t>(id) >= InterstitialIds.size()) {
        LoadInterstitial();
        return;
    }
    if (interstitial_) interstitial_->destroy();
    interstitial_ = sdk->createInterstitial(InterstitialIds[static_cast<std::size_t>(id)]);
    auto& h = interstitial_->handlers();
    h.onLoaded = [] { debugLog("HandleInterstitialLoaded event received"); };
    h.onOpening = [] { debugLog("HandleInterstitialOpened event received"); };
    // A failed load is not retried here. The next ShowInterstitial finds nothing loaded and
    // requests the next unit.
    h.onFailedToLoad = [this](const tp::AdError& e) {
        debugLog("HandleInterstitialFailedToLoad event received with message: " + e.message);
        if (interstitial_) interstitial_->handlers() = {};
    };
    h.onClosed = [this] {
        debugLog("HandleInterstitialClosed event received");
        if (interstitial_) interstitial_->handlers() = {};
        LoadInterstitial();
    };
    interstitial_->load(CreateAdRequest());
}

void MobAdsNetwork::LoadInterstitial() {
    if (InterstitialIds.empty()) {
        LoadInterstitial(0);
        return;
    }
    // Steps to the next unit and wraps round. With three ids and the counter at 1 it loads index
    // 2; the next call makes the counter 3, which is out of range, so it returns to 0. From the
    // initial -1 the first step gives 0.
    interstitialCounter += 1;
    if (interstitialCounter >= 0 &&
        static_cast<std::size_t>(interstitialCounter) < InterstitialIds.size()) {
        LoadInterstitial(interstitialCounter);
    } else {
        interstitialCounter = 0;
        LoadInterstitial(0);
    }
}

// Shows an ad only if one is ready. Otherwise it prepares the next one for a later call; nothing
// appears late, when the screen that asked may have moved on.
void MobAdsNetwork::ShowInterstitial() {
    if (interstitial_ && interstitial_->isLoaded()) {
        interstitial_->show();
    } else if (online() && initialized && intersitialUsed) {
        LoadInterstitial();
    }
}

// --- rewarded video ----------------------------------------------------------------------

void MobAdsNetwork::CreateAndLoadRewardedAd() {
    tp::AdSdk* sdk = sdkIfAllowed();
    if (sdk == nullptr) return;
    rewardedAd_ = sdk->createRewarded(RewardedVideoId);
    auto& h = rewardedAd_->handlers();
    h.onLoaded = [] { debugLog("RewardedAdLoaded event received"); };
    h.onOpening = [] { debugLog("RewardedAdOpening event received"); };
    // The video never played, so the caller hears of the failure first and a replacement is
    // requested after that.
    h.onFailedToShow = [this](const tp::AdError& e) {
        rewardedShowing_ = false;
        RemoveRewardedEvents();
        runCallback(failAction_, "fail");
        CreateAndLoadRewardedAd();
        debugLog("RewardedAdFailedToShow event received with message: " + e.message);
    };
    h.onUserEarnedReward = [this](const tp::Reward&) { runCallback(successAction_, "success"); };
    // Closing runs no callback: a reward was already reported by its own event, and a video closed
    // early reports nothing. The next video is requested at once.
    h.onClosed = [this] {
        rewardedShowing_ = false;
        RemoveRewardedEvents();
        CreateAndLoadRewardedAd();
        debugLog("RewardedAdClosed event received");
    };
    rewardedAd_->load(CreateAdRequest());
}

void MobAdsNetwork::RemoveRewardedEvents() {
    if (rewardedAd_) rewardedAd_->handlers() = {};
}

void MobAdsNetwork::ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail) {
    // A second tap while the video plays must not replace the callbacks of the first.
    if (rewardedShowing_) return;
    // Both callbacks are stored before show(), because the handlers read these members when the
    // events arrive.
    successAction_ = std::move(Success);
    failAction_ = std::move(Fail);
    if (rewardedAd_ && rewardedAd_->isLoaded()) {
        rewardedShowing_ = true;
        rewardedAd_->show();
        return;
    }
    // Noted before the reload below, which may create the object; the log line is meant for an ad
    // that existed but was not ready.
    const bool existed = static_cast<bool>(rewardedAd_);
    // A missing video starts a new load for the next tap, but the present caller still gets Fail
    // now and does not wait for it.
    if (online() && initialized && rewardedAdUsed) CreateAndLoadRewardedAd();
    runCallback(failAction_, "fail");
    if (existed) debugLog("Rewarded ad is not ready yet");
}

void MobAdsNetwork::ShowRewardedAd() {
    if (rewardedAd_ && rewardedAd_->isLoaded()) {
        rewardedShowing_ = true;
        rewardedAd_->show();
    } else {
        debugLog("Rewarded ad is not ready yet");
    }
}

// --- native ad ---------------------------------------------------------------------------

void MobAdsNetwork::RequestNativeAd() {
    tp::AdSdk* sdk = sdkIfAllowed();
    if (sdk == nullptr) return;
    nativeLoader_ = sdk->createNativeAdLoader(NativeId);
    auto& h = nativeLoader_->handlers();
    h.onLoaded = [this](const tp::NativeAdContent& ad) {
        debugLog("NativeAdLoaded event received");
        // The ad is stored before the flag tells the frame step it is there.
        adNative_ = ad;
        nativeLoaded = true;
    };
    h.onFailedToLoad = [](const tp::AdError& e) {
        debugLog("NativeAdFailedToLoad event received with message: " + e.message);
    };
    nativeLoader_->load(CreateAdRequest());
}

void MobAdsNetwork::fillNativePanel() {
    if (tp::RawImage* icon = adIcon.get()) icon->setTexture(adNative_.iconImage);
    if (tp::RawImage* choices = adChoices.get()) choices->setTexture(adNative_.adChoicesImage);
    if (tp::Label* l = adHeadline.get()) l->setText(adNative_.headline);
    if (tp::Label* l = adAdvertiser.get()) l->setText(adNative_.advertiser);
    if (tp::Label* l = adCallToAction.get()) l->setText(adNative_.callToAction);
    // The page is copied along with the texts. A newer ad may replace adNative_ before the panel
    // is filled again, and a tap has to open the page of the ad the player sees.
    shownAdPage_ = adNative_.clickUrl;
    // Switched on last, so the panel does not appear with the old contents.
    if (tp::SceneObject* panel = adNativePanel.get()) panel->setActive(true);
}

void MobAdsNetwork::NativeAdClicked() {
    if (shownAdPage_.empty()) return;
    // Traced before the link is opened, so the tap is recorded whatever the device does with the
    // link.
    tp::trace().emit("ad_clicked", {{"format", "native"}});
    tp::device().openUrl(shownAdPage_);
}

// --- store page --------------------------------------------------------------------------

void MobAdsNetwork::RateUs() {
    RateUs({});
}

void MobAdsNetwork::RateUs(std::function<void()> onOpened) {
    std::string link;
    if (tp::device().hasAppStore()) {
        // The name goes into the link unescaped, so characters such as "&" or a space are refused
        // before they could change its meaning.
        if (!wellFormedPackageName(PackageName)) {
            tp::logError("Not opening the store page: the package name \"" + PackageName +
                         "\" is not dot-separated letters, digits and underscores");
            return;
        }
        link = "market://details?id=" + PackageName;
    } else {
        // A desktop has no store app to take a "market:" link; the game's web page stands in.
        link = RatePage;
    }
    tp::device().openUrl(link, [onOpened = std::move(onOpened)](bool opened) {
        if (opened && onOpened) onOpened();
    });
}
