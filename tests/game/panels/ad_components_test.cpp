/*
 * Runs the game's ad components against a simulated ad network and checks what they request, log
 * and show. A test builds an AdRun, adds components through the fixture scene or the helpers, and
 * steps the world; requests reach the simulator through the installed SDK pointer, and answers
 * come back as frames pump it. The checks then read the trace for requests and results, the log
 * capture for lines, and the simulator for banners and its clock. The rewarded video shares state
 * between objects, so a run begins and ends by forgetting it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/sim_ad_network/sim_ad_network.h"
#include "backends/sqlite_store/sqlite_store.h"
#include "engine/ad_services.h"
#include "engine/device_services.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "engine/ui/label.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/register_ui.h"
#include "engine/world.h"
#include "game/ads/banner_native_ads.h"
#include "game/ads/mob_ads_network.h"
#include "game/ads/rewarded_video.h"
#include "game/register_game_types.h"
#include "game/saved_state/game_prefs.h"
#include "tests/support/log_capture.h"
#include "tests/support/scene_loading.h"

namespace tp {
namespace {

constexpr double kStep = 1.0 / 60;
using Scene = RewardedVideo::ActiveScene;

// One run of the game: a fresh store (privacy notice accepted unless told), the simulated
// network behind the SDK interface, a world stepped at 60 frames a second.
struct AdRun {
    // Members are destroyed in reverse order, so the world and its components go while the device,
    // simulator and store declared before it still exist.
    std::unique_ptr<SqliteStore> store = SqliteStore::openInMemory();
    SimAdNetwork sdk;
    HeadlessDevice device;
    World world;
    TraceRecorder trace;
    test::LogCapture log{LogLevel::Debug};
    // Counts the frames stepped through run(); a test that stepped the world directly would make
    // pumpedOnce() read too low.
    std::int64_t frames = 0;

    // The store is installed before SetPolicy so that the policy lands in this run's store.
    // forgetRun clears what an earlier case left in the shared video state; otherwise a video
    // already loaded or used up there would count in this run.
    explicit AdRun(SimAdSettings settings = {}, int policy = 1) : sdk(settings, 3) {
        registerUiTypes();
        registerGameTypes();
        RewardedVideo::forgetRun();
        GamePrefs::useStore(store.get());
        GamePrefs::SetPolicy(policy);
        setAdSdk(&sdk);
        setDevice(&device);
        log.clear();  // only what the run logs from here on
    }
    // Runs before the members are destroyed, so the global pointers are cleared while their
    // targets still exist. The world is torn down after this body, when no SDK, device or store is
    // installed.
    ~AdRun() {
        RewardedVideo::forgetRun();
        setAdSdk(nullptr);
        setDevice(nullptr);
        GamePrefs::useStore(nullptr);
    }
    void run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame: 0.9 s gives 54 frames even if
        // the product lands a hair below 54.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            world.step(kStep);
            ++frames;
        }
    }
    // The real seconds every frame so far has handed the network, had it been pumped once
    // each frame.
    double pumpedOnce() const { return static_cast<double>(frames) * static_cast<float>(kStep); }
    // Returns void because a failing ASSERT_EQ does a plain return, which ends this helper but not
    // the test that called it.
    void loadNativePanel() {
        ASSERT_EQ(test::loadSceneFile(
                      world, std::filesystem::path(TP_TEST_FIXTURES) / "native_panel.json"),
                  "");
    }
    RewardedVideo* rewarded(Scene scene, const char* name = "Rewarded") {
        // The scene is set before the component is attached, so that anything it does on being
        // added already sees it. The object keeps the component alive; the returned pointer is
        // borrowed and lasts no longer than that object.
        auto component = std::make_shared<RewardedVideo>();
        component->activeScene = scene;
        return static_cast<RewardedVideo*>(world.createObject(name)->addComponent(component));
    }
    MobAdsNetwork* service() {
        auto component = std::make_shared<MobAdsNetwork>();
        component->PackageName = "org.timberpaw.game";
        return static_cast<MobAdsNetwork*>(world.createObject("Service")->addComponent(component));
    }
    std::vector<TraceEvent> requests(const char* format) const {
        // Events stay in trace order, so element 0 is the earliest request of that format.
        std::vector<TraceEvent> out;
        for (const auto& e : trace.named("ad_request"))
            if (e.text("format") == format) out.push_back(e);
        return out;
    }
    int count(const std::string& line) const {
        // Whole lines are compared, so a longer line that merely contains the text does not count.
        return static_cast<int>(std::count(log.lines().begin(), log.lines().end(), line));
    }
    // The lines among wanted that were logged, in the order they were logged.
    std::vector<std::string> logged(const std::vector<std::string>& wanted) const {
        // Walks the log and not the wanted list, which keeps repeats: a line logged twice appears
        // twice, and a sequence check fails on it.
        std::vector<std::string> out;
        for (const auto& line : log.lines())
            if (std::find(wanted.begin(), wanted.end(), line) != wanted.end()) out.push_back(line);
        return out;
    }
};

// The filter given to logged(). A message missing here is invisible to the sequence checks, so a
// new rewarded-video line has to be added to this list as well.
const std::vector<std::string> kRewardedLines = {
    "RewardedAdLoaded event received",
    "RewardedAdOpening event received",
    "RewardedAdFailedToShow event received with message: The ad could not be shown.",
    "RewardedAdClosed event received",
    "Rewarded ad is not ready yet",
    "onSuccess: MM",
    "onSuccess: SS",
    "onSuccess: LS",
    "onSuccess: GP",
};

// --- banner and native ---------------------------------------------------------------------

TEST(BannerNativeAds, WaitsForThePrivacyNoticeThenAsksWithTheGameRequest) {
    // Neither 0 nor 2 counts as acceptance; the value that lets requests out is 1.
    for (int policy : {0, 2}) {
        AdRun r({}, policy);
        r.loadNativePanel();
        r.run(3);
        EXPECT_TRUE(r.trace.named("ad_request").empty()) << "policy " << policy;
        EXPECT_TRUE(r.sdk.visibleBanners().empty()) << "policy " << policy;
    }
    struct Case {
        std::optional<int> consent;
        const char* npa;
    };
    // npa is "1" for a missing entry, for 0 and for 2, and empty for a stored consent of 1.
    for (Case c : {Case{std::nullopt, "1"}, Case{0, "1"}, Case{1, ""}, Case{2, "1"}}) {
        AdRun r({}, 0);
        // Written before the scene loads, and left out for the nullopt case so that the missing
        // key itself is tested.
        if (c.consent) GamePrefs::store().setInt(GamePrefs::consentSetKey, *c.consent);
        r.loadNativePanel();
        // The components have been running for a second when the policy changes, so a check made
        // just once at their start would leave the requests unsent.
        r.run(1);
        GamePrefs::SetPolicy(1);  // accepted while the scene runs
        r.run(1);
        auto banner = r.requests("banner");
        auto native = r.requests("native");
        // One request of each format also shows that acceptance did not set off repeats during the
        // 60 frames that follow.
        ASSERT_EQ(banner.size(), 1u);
        ASSERT_EQ(native.size(), 1u);
        EXPECT_EQ(banner[0].text("unit"), "sim-banner-test");  // the default unit
        EXPECT_EQ(native[0].text("unit"), "sim-native-menu");  // the unit the scene set
        for (const auto& e : {banner[0], native[0]}) {
            EXPECT_EQ(e.text("npa"), c.npa) << e.text("format");
            EXPECT_EQ(e.text("keywords"), "game") << e.text("format");
        }
        auto banners = r.sdk.visibleBanners();
        ASSERT_EQ(banners.size(), 1u);
        EXPECT_EQ(banners[0].position, BannerPosition::Bottom);
    }
}

TEST(BannerNativeAds, ADeliveredNativeAdFillsThePanelAlsoWhileFrozen) {
    AdRun r;
    r.loadNativePanel();
    SceneObject* panel = r.world.findByPath("/Canvas/Native");
    EXPECT_FALSE(panel->activeSelf());
    // Frozen before the first frame, so both the delivery and the filling of the panel have to
    // work without scaled time.
    r.world.setTimeScale(0);
    r.run(1);
    ASSERT_TRUE(panel->activeSelf());
    // Expected values come from the simulator's own settings, so the test holds whatever content
    // they carry.
    const NativeAdContent& sent = r.sdk.settings().nativeContent;
    auto label = [&](const char* name) {
        return r.world.findByPath(std::string("/Canvas/Native/") + name)
            ->getComponent<Label>()
            ->text();
    };
    auto texture = [&](const char* name) {
        return r.world.findByPath(std::string("/Canvas/Native/") + name)
            ->getComponent<RawImage>()
            ->texture();
    };
    EXPECT_EQ(label("Headline"), sent.headline);
    EXPECT_EQ(label("Action"), sent.callToAction);
    EXPECT_EQ(label("Advertiser"), sent.advertiser);
    EXPECT_EQ(texture("Icon"), sent.iconImage);
    EXPECT_EQ(texture("Choices"), sent.adChoicesImage);
    // The ad's data stays readable in adNative after the panel is filled, while the nativeLoaded
    // flag is down.
    auto* ads = r.world.findByPath("/Ads")->getComponent<BannerNativeAds>();
    EXPECT_EQ(ads->adNative.headline, sent.headline);
    EXPECT_FALSE(ads->nativeLoaded);
}

TEST(BannerNativeAds, ANativeFailureIsLoggedOnceAndNotRetried) {
    SimAdSettings s;
    // With a fill of 0 the simulator answers the native request with a failure whose message is
    // "No fill."
    s.fill.native = 0;
    AdRun r(s);
    r.loadNativePanel();
    // Five seconds are 300 frames, enough room for a retry or a line repeated by the frame to show
    // up in the counts.
    r.run(5);
    EXPECT_EQ(r.count("Native ad failed to load: No fill."), 1);
    EXPECT_EQ(r.requests("native").size(), 1u);
    EXPECT_FALSE(r.world.findByPath("/Canvas/Native")->activeSelf());
}

TEST(BannerNativeAds, ItsBannerGoesWithItOrOnRequest) {
    for (bool byMethod : {false, true}) {
        AdRun r;
        r.loadNativePanel();
        r.run(1);
        // Makes sure there is a banner to lose; without it the empty list below would prove
        // nothing.
        ASSERT_EQ(r.sdk.visibleBanners().size(), 1u);
        SceneObject* ads = r.world.findByPath("/Ads");
        if (byMethod) {
            ads->getComponent<BannerNativeAds>()->DestroyBannerAd();
        } else {
            // Nobody calls DestroyBannerAd here: the component has to take its banner down as its
            // object goes.
            r.world.destroy(ads);
        }
        r.run(0.1);
        EXPECT_TRUE(r.sdk.visibleBanners().empty()) << byMethod;
    }
}

// --- pumping -------------------------------------------------------------------------------

TEST(AdComponents, TheSdkIsPumpedOnceAFrameWhoeverIsAlive) {
    // The simulator's clock is the measure, since it advances by the time it is pumped with. After
    // one second a double pump would read about 2 instead of 1, and frames without a pump would
    // leave it short.
    struct Case {
        const char* what;
        bool service;
        int rewardedObjects;
        // Destroyed after the first second: "service", "pumper" (the first component) or "".
        const char* goes;
    };
    const Case cases[] = {
        {"components alone", false, 2, ""},
        {"beside the ad service", true, 2, ""},
        {"the pumping component goes", false, 2, "pumper"},
        {"the ad service goes", true, 1, "service"},
    };
    for (const Case& c : cases) {
        AdRun r;
        r.loadNativePanel();  // the banner-and-native component comes first: it pumps
        MobAdsNetwork* service = c.service ? r.service() : nullptr;
        for (int i = 0; i < c.rewardedObjects; ++i)
            r.rewarded(Scene::Level, i == 0 ? "First" : "Second");
        r.run(1);
        EXPECT_NEAR(r.sdk.now(), r.pumpedOnce(), 1e-6) << c.what;
        // The service pointer is null in the rows without an ad service; the one row that names
        // "service" here also creates it.
        if (std::string(c.goes) == "service") r.world.destroy(&service->object());
        if (std::string(c.goes) == "pumper") r.world.destroy(r.world.findByPath("/Ads"));
        r.run(1);
        // Covers both seconds together. If another component took over just one frame late, the
        // clock would be about 0.0167 s short, far outside the tolerance.
        EXPECT_NEAR(r.sdk.now(), r.pumpedOnce(), 1e-6) << c.what;
        // Every request of the components got its answer through those pumps.
        EXPECT_EQ(r.trace.named("ad_result").size(), r.trace.named("ad_request").size()) << c.what;
    }
}

// --- the second rewarded video -------------------------------------------------------------

TEST(RewardedVideo, EveryOutcomeOfAShowLogsItsLinesAndTheVideoIsNotReloaded) {
    struct Case {
        const char* what;
        SimViewer viewer;
        bool failToShow;
        Scene scene;
        std::vector<std::string> lines;  // after the load
    };
    const std::string opening = "RewardedAdOpening event received";
    const std::string closed = "RewardedAdClosed event received";
    const std::string failed =
        "RewardedAdFailedToShow event received with message: The ad could not be shown.";
    const std::string notReady = "Rewarded ad is not ready yet";
    // The lines end with notReady because of the extra request made after the video is over. A
    // reward line comes between opening and closing and names the scene; scene 9 matches none of
    // the four, so that video plays and closes without one, as does a video closed early. A failed
    // show logs neither opening nor closing.
    const Case cases[] = {
        {"watched, main menu",
         SimViewer::WatchToEnd,
         false,
         Scene::MainMenu,
         {opening, "onSuccess: MM", closed, notReady}},
        {"watched, selection",
         SimViewer::WatchToEnd,
         false,
         Scene::Selection,
         {opening, "onSuccess: SS", closed, notReady}},
        {"watched, level",
         SimViewer::WatchToEnd,
         false,
         Scene::Level,
         {opening, "onSuccess: LS", closed, notReady}},
        {"watched, gameplay",
         SimViewer::WatchToEnd,
         false,
         Scene::Gameplay,
         {opening, "onSuccess: GP", closed, notReady}},
        {"watched, no scene",
         SimViewer::WatchToEnd,
         false,
         static_cast<Scene>(9),
         {opening, closed, notReady}},
        {"closed early", SimViewer::CloseEarly, false, Scene::Level, {opening, closed, notReady}},
        {"fails to show", SimViewer::WatchToEnd, true, Scene::Level, {failed, notReady}},
    };
    for (const Case& c : cases) {
        SimAdSettings s;
        s.viewer = c.viewer;
        s.failToShow = c.failToShow;
        AdRun r(s);
        RewardedVideo* video = r.rewarded(c.scene);
        r.run(0.5);
        // Half a second in, the load has not been made yet, as it waits about one second after the
        // object starts.
        video->ShowRewardedAd();  // before the load: not ready
        r.run(1.5);
        EXPECT_EQ(r.logged(kRewardedLines),
                  (std::vector<std::string>{notReady, "RewardedAdLoaded event received"}))
            << c.what;
        // Drops the not-ready and loaded lines, so the expected list begins at the show itself.
        r.log.clear();
        video->ShowRewardedAd();
        // Long enough for the video to open, give its reward and close; showing() has to be false
        // before the next request means anything.
        r.run(8);
        EXPECT_FALSE(RewardedVideo::showing()) << c.what;
        video->ShowRewardedAd();  // one video a run: nothing more to show
        EXPECT_EQ(r.logged(kRewardedLines), c.lines) << c.what;
        // Still the single request from the start: neither a close nor a failed show asks for
        // another video.
        EXPECT_EQ(r.requests("rewarded").size(), 1u) << c.what;
    }
}

TEST(RewardedVideo, ASecondRequestWhileTheVideoShowsIsIgnored) {
    AdRun r;
    RewardedVideo* video = r.rewarded(Scene::Gameplay);
    r.run(2);
    video->ShowRewardedAd();
    // One second falls inside the video, after its opening and before its reward, which is why the
    // reward line is still expected after the log is cleared.
    r.run(1);
    ASSERT_TRUE(RewardedVideo::showing());
    r.log.clear();
    video->ShowRewardedAd();
    r.run(6);
    // A second show that got through would add an opening or failure line, and a refused one a
    // not-ready line; neither may appear.
    EXPECT_EQ(r.logged(kRewardedLines),
              (std::vector<std::string>{"onSuccess: GP", "RewardedAdClosed event received"}));
    // The trace confirms it on the network's side, where a repeated show would leave a second
    // result even if the component logged nothing.
    std::vector<std::string> shows;
    for (const auto& e : r.trace.named("ad_result"))
        if (e.text("format") == "rewarded") shows.push_back(e.text("result"));
    EXPECT_EQ(std::count(shows.begin(), shows.end(), "opened"), 1);
    EXPECT_EQ(std::count(shows.begin(), shows.end(), "failed_to_show"), 0);
}

TEST(RewardedVideo, OneLoadARunSharedByEveryObject) {
    AdRun r;
    r.rewarded(Scene::MainMenu, "Menu");
    // The second object arrives while the first one's load is still waiting. A load of its own
    // would fall near 1.5 s, well inside the 2.5 s stepped before the count.
    r.run(0.5);
    RewardedVideo* other = r.rewarded(Scene::Gameplay, "Other");
    r.run(2);
    auto loads = r.requests("rewarded");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].text("unit"), "sim-rewarded-test");
    EXPECT_EQ(RewardedVideo::adUnitId, "sim-rewarded-test");
    other->ShowRewardedAd();  // the second object shows the shared video
    r.run(8);
    // The reward line follows the object that asked for the show, not the one whose start
    // scheduled the load.
    EXPECT_EQ(r.count("onSuccess: GP"), 1);
    EXPECT_EQ(r.count("onSuccess: MM"), 0);
}

TEST(RewardedVideo, TheLoadWaitsForScaledTimeAndForThePrivacyNotice) {
    {
        AdRun r;
        r.world.setTimeScale(0);
        r.rewarded(Scene::Level);
        r.run(3);
        EXPECT_TRUE(r.requests("rewarded").empty());
        r.world.setTimeScale(1);
        // 54 frames without a request and then one within the next 12 place the load between 0.9
        // and 1.1 scaled seconds after the start.
        r.run(0.9);
        EXPECT_TRUE(r.requests("rewarded").empty());
        r.run(0.2);
        EXPECT_EQ(r.requests("rewarded").size(), 1u);
    }
    struct Case {
        std::optional<int> consent;
        const char* npa;
    };
    for (Case c : {Case{std::nullopt, "1"}, Case{1, ""}, Case{3, "1"}}) {
        AdRun r({}, 0);
        if (c.consent) GamePrefs::store().setInt(GamePrefs::consentSetKey, *c.consent);
        RewardedVideo* video = r.rewarded(Scene::Level);
        // Three seconds are well past the load delay, so from here on the notice alone holds the
        // request back.
        r.run(3);
        video->CreateAndLoadRewardedAd();  // also a direct call waits for the notice
        EXPECT_TRUE(r.trace.named("ad_request").empty());
        GamePrefs::SetPolicy(1);
        // Six frames are enough because the delay has already run out and does not start again on
        // acceptance. The scheduled load and the direct call end up as one request.
        r.run(0.1);
        auto loads = r.requests("rewarded");
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0].text("npa"), c.npa);
        EXPECT_EQ(loads[0].text("keywords"), "game");
    }
}

TEST(RewardedVideo, SharedStateLetsGoOfObjectsThatAreGone) {
    {
        // The object that scheduled the load goes before it was made: the next one to start
        // schedules it again.
        AdRun r;
        RewardedVideo* first = r.rewarded(Scene::MainMenu, "First");
        r.run(0.5);
        // The shared state must not go on believing that a load is scheduled, or the second object
        // would wait for one that cannot come.
        r.world.destroy(&first->object());
        r.run(2);
        EXPECT_TRUE(r.requests("rewarded").empty());
        r.rewarded(Scene::Selection, "Second");
        r.run(1.5);
        EXPECT_EQ(r.requests("rewarded").size(), 1u);
    }
    {
        // The object that asked for the video goes while it plays: the reward names nobody,
        // the video still closes, and the other object finds nothing more to show.
        AdRun r;
        RewardedVideo* asker = r.rewarded(Scene::Level, "Asker");
        RewardedVideo* other = r.rewarded(Scene::Gameplay, "Other");
        r.run(2);
        asker->ShowRewardedAd();
        r.run(1);
        // The video is one second in and its reward is still due, so it arrives when the asker no
        // longer exists.
        r.world.destroy(&asker->object());
        r.run(8);
        EXPECT_EQ(r.count("onSuccess: LS"), 0);
        EXPECT_EQ(r.count("onSuccess: GP"), 0);
        EXPECT_EQ(r.count("RewardedAdClosed event received"), 1);
        other->ShowRewardedAd();
        // No frame is stepped after the request: the line is logged within the call itself.
        EXPECT_EQ(r.count("Rewarded ad is not ready yet"), 1);
    }
}

}  // namespace
}  // namespace tp
