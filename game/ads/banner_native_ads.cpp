#include "game/ads/banner_native_ads.h"

#include "engine/ad_services.h"
#include "engine/device_services.h"
#include "engine/type_builder.h"
#include "engine/ui/label.h"
#include "engine/ui/raw_image.h"
#include "engine/world.h"
#include "game/ads/ad_event_pump.h"
#include "game/ads/ad_request.h"

void BannerNativeAds::describe(tp::TypeBuilder<BannerNativeAds>& t) {
    t.field("idApp", &BannerNativeAds::idApp)
        .field("idBanner", &BannerNativeAds::idBanner)
        .field("idInterstitial", &BannerNativeAds::idInterstitial)
        .field("idNative", &BannerNativeAds::idNative)
        .field("adNativePanel", &BannerNativeAds::adNativePanel)
        .field("adIcon", &BannerNativeAds::adIcon)
        .field("adChoices", &BannerNativeAds::adChoices)
        .field("adHeadline", &BannerNativeAds::adHeadline)
        .field("adCallToAction", &BannerNativeAds::adCallToAction)
        .field("adAdvertiser", &BannerNativeAds::adAdvertiser)
        .method("DestroyBannerAd", &BannerNativeAds::DestroyBannerAd);
}

void BannerNativeAds::awake() {
    if (tp::SceneObject* panel = adNativePanel.get()) panel->setActive(false);
}

void BannerNativeAds::start() {
    requestWhenAllowed();
}

void BannerNativeAds::update() {
    AdEventPump::pumpFor(*this);
    // Consent may come at any time while the scene runs (the privacy notice is answered on
    // a screen of its own), so the wait is one store read a frame until it does.
    if (!requested_) requestWhenAllowed();
    if (!nativeLoaded) return;
    nativeLoaded = false;
    fillNativePanel();
}

void BannerNativeAds::onDestroy() {
    DestroyBannerAd();
    // Dropping the loader destroys it, so no event can arrive for a component that is gone.
    nativeLoader_.reset();
}

void BannerNativeAds::requestWhenAllowed() {
    if (requested_ || !adRequestsAllowed()) return;
    tp::AdSdk* sdk = tp::adSdk();
    if (sdk == nullptr) return;
    requested_ = true;
    // Nothing here waits for the completion: the loads are asked for at once.
    sdk->initialize([](tp::InitStatus) {});
    requestBanner(*sdk);
    requestNativeAd(*sdk);
}

void BannerNativeAds::requestBanner(tp::AdSdk& sdk) {
    DestroyBannerAd();
    adBanner = sdk.createBanner(idBanner, tp::BannerSize::SmartBanner, tp::BannerPosition::Bottom);
    adBanner->load(adRequestForConsent());
}

void BannerNativeAds::requestNativeAd(tp::AdSdk& sdk) {
    nativeLoader_ = sdk.createNativeAdLoader(idNative);
    auto& h = nativeLoader_->handlers();
    h.onLoaded = [this](const tp::NativeAdContent& ad) {
        // The ad is in place before the flag tells the frame step to read it.
        adNative = ad;
        nativeLoaded = true;
    };
    h.onFailedToLoad = [](const tp::AdError& e) {
        tp::device().debugLog("Native ad failed to load: " + e.message);
    };
    nativeLoader_->load(adRequestForConsent());
}

void BannerNativeAds::DestroyBannerAd() {
    if (!adBanner) return;
    adBanner->destroy();
    adBanner.reset();
}

void BannerNativeAds::fillNativePanel() {
    if (tp::RawImage* icon = adIcon.get()) icon->setTexture(adNative.iconImage);
    if (tp::RawImage* choices = adChoices.get()) choices->setTexture(adNative.adChoicesImage);
    if (tp::Label* l = adHeadline.get()) l->setText(adNative.headline);
    if (tp::Label* l = adAdvertiser.get()) l->setText(adNative.advertiser);
    if (tp::Label* l = adCallToAction.get()) l->setText(adNative.callToAction);
    if (tp::SceneObject* panel = adNativePanel.get()) panel->setActive(true);
}
