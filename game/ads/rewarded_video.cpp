/*
 * Keeps one rewarded video for the whole run in static members, shared by the RewardedVideo
 * objects of all scenes. The first object to start schedules the load, which waits for one scaled
 * second and for consent. ShowRewardedAd plays the video if it is ready and remembers the asking
 * object as viewer_; when the reward event comes, that object logs a line for its activeScene.
 * Closing or failing does not request a new video: that takes another call of
 * CreateAndLoadRewardedAd.
 */
#include "game/ads/rewarded_video.h"

#include <array>

#include "engine/ad_services.h"
#include "engine/device_services.h"
#include "engine/type_builder.h"
#include "engine/ui/named_value_codec.h"
#include "engine/world.h"
#include "game/ads/ad_event_pump.h"
#include "game/ads/ad_request.h"

std::string RewardedVideo::AndroidRewardedVideoID = "sim-rewarded-test";
std::string RewardedVideo::AppleRewardedVideoID;
std::string RewardedVideo::RewardedInterstitialFinal;
std::string RewardedVideo::adUnitId;
std::unique_ptr<tp::RewardedAd> RewardedVideo::rewardedAd;
// True once an object has taken on the first load; later objects then skip it in start().
bool RewardedVideo::FirstTimeFlag = false;
bool RewardedVideo::isLoaded = false;
// The object whose routine still owes the first load; empty once a load has been requested.
tp::ComponentRef<RewardedVideo> RewardedVideo::scheduler_;
// The object that last started a show, and so the one whose scene the reward is logged for.
tp::ComponentRef<RewardedVideo> RewardedVideo::viewer_;
bool RewardedVideo::showing_ = false;

namespace {

constexpr std::array<tp::NamedValue<RewardedVideo::ActiveScene>, 4> kSceneNames{{
    {"MainMenu", RewardedVideo::ActiveScene::MainMenu},
    {"Selection", RewardedVideo::ActiveScene::Selection},
    {"Level", RewardedVideo::ActiveScene::Level},
    {"Gameplay", RewardedVideo::ActiveScene::Gameplay},
}};

void debugLog(const std::string& text) {
    tp::device().debugLog(text);
}

}  // namespace

namespace tp {

// Scene data names the scene by its word or by its number, 0 to 3.
template <>
struct FieldCodec<RewardedVideo::ActiveScene> {
    static constexpr const char* expected =
        "\"MainMenu\", \"Selection\", \"Level\", \"Gameplay\" or 0 to 3";
    static Result<void> read(RewardedVideo::ActiveScene& out, const nlohmann::json& v,
                             const LoadScope& s) {
        // The JSON library does not count 1.0 as an integer, so such a value goes to the name
        // lookup below.
        if (v.is_number_integer()) {
            const auto n = v.get<std::int64_t>();
            // Tested on the 64-bit value before the cast, so 4 or -1 is reported as an error and
            // does not become an enum value without a name.
            if (n < 0 || n > 3) return s.error(expected, v);
            out = static_cast<RewardedVideo::ActiveScene>(n);
            return {};
        }
        return readNamedValue<RewardedVideo::ActiveScene>(out, v, s, kSceneNames, expected);
    }
    static void copy(RewardedVideo::ActiveScene& d, const RewardedVideo::ActiveScene& s,
                     const RefRemap&) {
        // A plain value with no object references in it, so there is nothing to remap.
        d = s;
    }
};

}  // namespace tp

void RewardedVideo::describe(tp::TypeBuilder<RewardedVideo>& t) {
    t.field("activeScene", &RewardedVideo::activeScene)
        .method("ShowRewardedAd", &RewardedVideo::ShowRewardedAd)
        .method("CreateAndLoadRewardedAd", &RewardedVideo::CreateAndLoadRewardedAd);
}

// Static members outlive every scene, so a new run in the same process has to clear them here. The
// configured unit identifiers are kept.
void RewardedVideo::forgetRun() {
    rewardedAd.reset();
    RewardedInterstitialFinal.clear();
    adUnitId.clear();
    FirstTimeFlag = false;
    isLoaded = false;
    scheduler_ = {};
    viewer_ = {};
    showing_ = false;
}

void RewardedVideo::start() {
    if (FirstTimeFlag) return;
    FirstTimeFlag = true;
    RewardedInterstitialFinal = AndroidRewardedVideoID;
    scheduler_ = this;
    startRoutine(loadAfterFirstStart());
}

void RewardedVideo::update() {
    // AdEventPump decides whether this object pumps the SDK, which must not be pumped twice in a
    // frame.
    AdEventPump::pumpFor(*this);
}

void RewardedVideo::onDestroy() {
    // A load still waiting dies with its routine: let the next object to start schedule it,
    // or the run would never get its video.
    if (scheduler_.get() == this) {
        scheduler_ = {};
        // With no video requested yet, the next object to start takes over the waiting load.
        if (!rewardedAd) FirstTimeFlag = false;
    }
    if (viewer_.get() == this) viewer_ = {};
}

tp::Routine RewardedVideo::loadAfterFirstStart() {
    // Scaled seconds: a start while the game is frozen waits until time runs again.
    co_await tp::waitScaled(1);
    // Consent is polled once a frame, so the load follows soon after the player accepts, without
    // any signal from the privacy screen.
    while (!adRequestsAllowed())
        co_await tp::nextFrame();
    CreateAndLoadRewardedAd();
}

tp::AdRequest RewardedVideo::CreateAdRequest() const {
    return adRequestForConsent();
}

// start() has to have run on some object first, because it fills RewardedInterstitialFinal, from
// which the unit identifier is taken.
void RewardedVideo::CreateAndLoadRewardedAd() {
    if (!adRequestsAllowed()) return;
    tp::AdSdk* sdk = tp::adSdk();
    if (sdk == nullptr) return;
    // Cleared only once an SDK is at hand. If there was none, the scheduler stays registered, and
    // its onDestroy lets a later object try again.
    scheduler_ = {};
    adUnitId = RewardedInterstitialFinal;
    // Replacing the ad ends a show of the old one silently, so nothing shows any more.
    showing_ = false;
    rewardedAd = sdk->createRewarded(adUnitId);
    auto& h = rewardedAd->handlers();
    // The handlers are static functions and hold no object: the ad outlives the scene that
    // requested it, and a captured pointer could dangle.
    h.onLoaded = &RewardedVideo::HandleRewardedAdLoaded;
    h.onOpening = &RewardedVideo::HandleRewardedAdOpening;
    h.onFailedToShow = &RewardedVideo::HandleRewardedAdFailedToShow;
    h.onUserEarnedReward = &RewardedVideo::HandleUserEarnedReward;
    h.onClosed = &RewardedVideo::HandleRewardedAdClosed;
    rewardedAd->load(CreateAdRequest());
}

void RewardedVideo::ShowRewardedAd() {
    // A second tap while the video plays must not start anything or log a failure.
    if (showing_) return;
    if (rewardedAd && rewardedAd->isLoaded()) {
        // Both are set before show(), so an event raised during that call already finds the viewer
        // and the flag.
        viewer_ = this;
        showing_ = true;
        rewardedAd->show();
        return;
    }
    debugLog("Rewarded ad is not ready yet");
}

void RewardedVideo::HandleRewardedAdLoaded() {
    debugLog("RewardedAdLoaded event received");
}

void RewardedVideo::HandleRewardedAdOpening() {
    debugLog("RewardedAdOpening event received");
}

void RewardedVideo::HandleRewardedAdFailedToShow(const tp::AdError& error) {
    // Lets the next tap through again; otherwise ShowRewardedAd would ignore every request until
    // the ad is replaced.
    showing_ = false;
    debugLog("RewardedAdFailedToShow event received with message: " + error.message);
}

// The amount in the reward is not used; the one effect is the viewer's log line.
void RewardedVideo::HandleUserEarnedReward(const tp::Reward&) {
    // The object that asked for the video may have gone with its scene while it played.
    if (RewardedVideo* viewer = viewer_.get(); viewer && !viewer->destroyed()) viewer->logReward();
}

void RewardedVideo::HandleRewardedAdClosed() {
    // The viewer is left in place, so a reward event that arrives after the closing one still
    // finds it.
    showing_ = false;
    debugLog("RewardedAdClosed event received");
}

void RewardedVideo::logReward() const {
    // The scene is that of the object that started the show, not of the one that loaded the video.
    switch (activeScene) {
        case ActiveScene::MainMenu:
            debugLog("onSuccess: MM");
            break;
        case ActiveScene::Selection:
            debugLog("onSuccess: SS");
            break;
        case ActiveScene::Level:
            debugLog("onSuccess: LS");
            break;
        case ActiveScene::Gameplay:
            debugLog("onSuccess: GP");
            break;
    }
}
