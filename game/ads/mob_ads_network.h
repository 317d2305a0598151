// The game's ad service: the only client of the advertising SDK. It starts the SDK once the
// player has accepted the privacy notice and the device is online, keeps one ad of each
// format loaded (banner, interstitials in turn, rewarded video, native ad), and offers the
// screens: hide or show the banner, show an interstitial, show a rewarded video with success
// and failure callbacks, and open the store page. One object lives for the whole run.
//
// Every SDK event arrives in this object's per-frame step (the SDK is pumped there), so all of
// it runs on the main thread between frames, also while the game is frozen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"
#include "platform/ad_sdk.h"

namespace tp {
class Label;
class RawImage;
}  // namespace tp

enum class BannerStatus { Show = 0, Hide = 1 };

class MobAdsNetwork : public tp::Component {
  public:
    // The one service object; empty once it is destroyed.
    static tp::ComponentRef<MobAdsNetwork> instance;
    static MobAdsNetwork* live() { return instance.get(); }
    static std::string outputMessage;
    static void OutputMessage(std::string message) { outputMessage = std::move(message); }
    static bool isBannerCreated;

    BannerStatus statusOfBanner = BannerStatus::Show;
    std::string BannerID = "sim-banner-test";
    std::string RewardedVideoId = "sim-rewarded-test";
    std::string RewardedInterstitialId = "sim-rewarded-interstitial-test";
    std::string NativeId = "sim-native-test";
    std::string PackageName;
    // Where a device without a store app (the desktop) sends the player to rate the game: an
    // "https://" page, opened through the device's link policy like every link.
    std::string RatePage = "https://timberpaw.example/";
    std::vector<std::string> InterstitialIds;
    int interstitialCounter = -1;
    bool nativeLoaded = false;
    bool initialized = false;
    bool initializedCalled = false;
    bool bannerUsed = true;
    bool intersitialUsed = true;
    bool rewardedAdUsed = true;
    bool nativeAdUsed = true;
    tp::ObjectRef adNativePanel;
    tp::ComponentRef<tp::RawImage> adIcon;
    tp::ComponentRef<tp::RawImage> adChoices;
    tp::ComponentRef<tp::Label> adHeadline;
    tp::ComponentRef<tp::Label> adCallToAction;
    tp::ComponentRef<tp::Label> adAdvertiser;

    static void describe(tp::TypeBuilder<MobAdsNetwork>& t);

    // Starts the SDK once the privacy notice is accepted ("Policy" 1). After a withdrawal in the
    // same run it loads the ads again.
    void InitializeAds();
    // The player withdrew consent: the banner, the interstitial and the native ad go at once
    // and nothing more is requested while "Policy" is not 1 (every load checks it). A rewarded
    // video already showing plays to its end.
    void WithdrawConsent();
    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    // Success runs inside the earned-reward event; Fail at once when no video is ready, or
    // when the video fails to show; neither when the player closes it early. A request while
    // a video is already showing is ignored.
    void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail);
    void ShowRewardedAd();
    // Opens the store page "market://details?id=" + PackageName on a device with a store app
    // (a malformed package name opens nothing and logs one error), else RatePage. onOpened runs
    // once the device reports the page open (never when it was refused or failed to open).
    void RateUs();
    void RateUs(std::function<void()> onOpened);
    // The player tapped the native-ad panel: opens the advertiser's page of the ad on show
    // through the device's link policy. Nothing happens before an ad has filled the panel or
    // when the ad has no page.
    void NativeAdClicked();

    tp::AdRequest CreateAdRequest() const;
    void RequestBanner();
    void LoadInterstitial(int id);
    void LoadInterstitial();
    void CreateAndLoadRewardedAd();
    void RemoveRewardedEvents();
    void RequestNativeAd();
    bool rewardedShowing() const { return rewardedShowing_; }

  protected:
    void awake() override;
    void start() override;
    void update() override;

  private:
    tp::Routine InitializeWithTimeDelay();
    void onInitialized();
    void fillNativePanel();
    bool online() const;
    // The SDK, or nullptr when there is none or ads may not be requested now.
    static tp::AdSdk* sdkIfAllowed();
    void loadAll();

    std::unique_ptr<tp::BannerView> bannerView_;
    std::unique_ptr<tp::InterstitialAd> interstitial_;
    std::unique_ptr<tp::RewardedAd> rewardedAd_;
    std::unique_ptr<tp::NativeAdLoader> nativeLoader_;
    tp::NativeAdContent adNative_;
    // The advertiser's page of the ad the panel shows (set when the panel is filled).
    std::string shownAdPage_;
    std::function<void()> successAction_;
    std::function<void()> failAction_;
    bool initializing_ = false;
    bool rewardedShowing_ = false;
    bool duplicate_ = false;
    bool withdrawn_ = false;
};
