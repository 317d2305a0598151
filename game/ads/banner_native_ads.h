// A self-contained ad component with its own banner (bottom of the screen) and native ad,
// independent of the game's ad service. Nothing in the game refers to it: it acts only in a
// scene that carries it, and lives and dies with that scene.
//
// Steps:
//   - when created, its native-ad panel is deactivated;
//   - from its first frame on, it waits until the privacy notice is accepted ("Policy" reads
//     exactly 1, see game/ads/ad_request.h); then, once, it initialises the SDK, requests the
//     banner and requests the native ad, each load with the game's request (keyword "game",
//     "npa" = "1" unless "ConsentSet" reads 1);
//   - a delivered native ad is stored, then flagged; the next per-frame step clears the flag,
//     fills the panel's icon, AdChoices logo, headline, advertiser and call-to-action, and
//     activates the panel;
//   - a native ad that fails to load is logged, "Native ad failed to load: " + the SDK's
//     message, and not retried; the banner is never shown or hidden by this component, and a
//     banner failure is not observed;
//   - when destroyed it destroys its banner.
// SDK events reach it from its own update: it pumps the SDK itself only while no ad service
// runs (see game/ads/ad_event_pump.h), so the SDK is never pumped twice in a frame.
//
// The identifiers are scene settings, kept as configured; the defaults are our simulated
// network's test units. The SDK of this build takes no application identifier, so idApp is
// carried for SDKs that do; idInterstitial and adInterstitialAd are not used.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"
#include "platform/ad_sdk.h"

namespace tp {
class Label;
class RawImage;
}  // namespace tp

class BannerNativeAds : public tp::Component {
  public:
    // The banner it created, or none. Owned: destroyed with this component.
    std::unique_ptr<tp::BannerView> adBanner;
    std::unique_ptr<tp::InterstitialAd> adInterstitialAd;
    // The last native ad delivered.
    tp::NativeAdContent adNative;
    // A native ad waits for the per-frame step.
    bool nativeLoaded = false;
    std::string idApp = "sim-app-test";
    std::string idBanner = "sim-banner-test";
    std::string idInterstitial = "sim-interstitial-test";
    std::string idNative = "sim-native-test";
    tp::ObjectRef adNativePanel;
    tp::ComponentRef<tp::RawImage> adIcon;
    tp::ComponentRef<tp::RawImage> adChoices;
    tp::ComponentRef<tp::Label> adHeadline;
    tp::ComponentRef<tp::Label> adCallToAction;
    tp::ComponentRef<tp::Label> adAdvertiser;

    static void describe(tp::TypeBuilder<BannerNativeAds>& t);

    // Destroys its banner through the SDK, if it has one.
    void DestroyBannerAd();
    // True once the banner and the native ad have been requested (after consent).
    bool requested() const { return requested_; }

  protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

  private:
    void requestWhenAllowed();
    void requestBanner(tp::AdSdk& sdk);
    void requestNativeAd(tp::AdSdk& sdk);
    void fillNativePanel();

    std::unique_ptr<tp::NativeAdLoader> nativeLoader_;
    bool requested_ = false;
};
