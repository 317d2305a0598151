#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/sim_ad_network/sim_ad_network.h"
#include "backends/sqlite_store/sqlite_store.h"
#include "engine/ad_services.h"
#include "engine/device_services.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/world.h"
#include "game/ads/mob_ads_network.h"
#include "game/register_game_types.h"
#include "game/saved_state/game_prefs.h"
#include "tests/support/link_device.h"
#include "tests/support/log_capture.h"

namespace tp {
namespace {

// A world with the ad service on one object, the simulated network behind it, consent given.
struct Ads {
    // Members are destroyed in reverse order, so the world, with the service in it, goes before
    // the device, network and store that the service used. Keep these three above the world.
    std::unique_ptr<SqliteStore> store = SqliteStore::openInMemory();
    SimAdNetwork sdk;
    HeadlessDevice device;
    World world;
    TraceRecorder trace;
    test::LogCapture log{LogLevel::Debug};
    // Not owned here: the world's object holds the component, so this pointer must not be used
    // once that object is destroyed.
    MobAdsNetwork* service;
    int successes = 0, failures = 0;

    explicit Ads(SimAdSettings settings = {}, std::vector<std::string> interstitials = {"A", "B"})
        : sdk(settings, 7) {
        registerGameTypes();
        GamePrefs::useStore(store.get());
        // Policy is written through GamePrefs, so the store has to be in use first. Tests that
        // need consent refused set it back to 0 after construction.
        GamePrefs::SetPolicy(1);
        setAdSdk(&sdk);
        setDevice(&device);
        log.clear();  // only what the service logs from here on
        auto component = std::make_shared<MobAdsNetwork>();
        // Filled in before addComponent, so the service already has its settings when it joins the
        // world.
        component->InterstitialIds = std::move(interstitials);
        component->PackageName = "org.timberpaw.game";
        service = static_cast<MobAdsNetwork*>(world.createObject("Ads")->addComponent(component));
    }
    ~Ads() {
        // Runs before any member is destroyed, so the global hooks never point at a dead network,
        // device or store.
        setAdSdk(nullptr);
        setDevice(nullptr);
        GamePrefs::useStore(nullptr);
    }
    void run(double seconds) {
        // The added 0.5 rounds to the nearest whole frame: 4.9 seconds gives 294 steps and 0.2
        // gives 12.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
            world.step(1.0 / 60);
    }
    void ready() {
        service->InitializeAds();
        run(1.0);  // init, then every first load
    }
    void showRewarded() {
        service->ShowRewardedAd([this] { ++successes; }, [this] { ++failures; });
    }
    std::vector<std::string> results(const char* format) const {
        std::vector<std::string> out;
        // Keeps the trace order, which lets tests check what came directly after what.
        for (const auto& e : trace.named("ad_result"))
            if (e.text("format") == format) out.push_back(e.text("result"));
        return out;
    }
    int count(const std::string& line) const {
        // Matches whole lines, not parts of them, so the expected text must equal the logged line
        // exactly.
        return static_cast<int>(std::count(log.lines().begin(), log.lines().end(), line));
    }
};

TEST(AdService, RewardedContractOutcomes) {
    // A video closed early calls neither callback, so both counts stay 0. That differs from a
    // video that could not be shown or was never filled, where failure is reported once.
    struct Case {
        const char* what;
        SimViewer viewer;
        bool failToShow;
        double fill;
        int successes, failures;
    };
    const Case cases[] = {
        {"watched to the end", SimViewer::WatchToEnd, false, 1, 1, 0},
        {"closed early", SimViewer::CloseEarly, false, 1, 0, 0},
        {"failed to show", SimViewer::WatchToEnd, true, 1, 0, 1},
        {"no fill", SimViewer::WatchToEnd, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SimAdSettings s;
        s.viewer = c.viewer;
        s.failToShow = c.failToShow;
        s.fill.rewarded = c.fill;
        // A new fixture for each case starts both counters at 0 and gives the network that case's
        // settings.
        Ads ads(s);
        ads.ready();
        ads.showRewarded();
        ads.run(8);
        EXPECT_EQ(ads.successes, c.successes) << c.what;
        EXPECT_EQ(ads.failures, c.failures) << c.what;
        EXPECT_FALSE(ads.service->rewardedShowing()) << c.what;
    }
}

TEST(AdService, RewardBeforeCloseAndANewVideoLoadsAfterwards) {
    Ads ads;
    ads.ready();
    ads.showRewarded();
    ads.showRewarded();  // a double tap while it shows changes nothing
    ads.run(8);
    EXPECT_EQ(ads.successes, 1);
    // Results are in trace order, so the reward must come directly before the close, and the last
    // entry must be the load that follows.
    auto r = ads.results("rewarded");
    auto earned = std::find(r.begin(), r.end(), "earned_reward");
    ASSERT_NE(earned, r.end());
    EXPECT_EQ(*(earned + 1), "closed");
    EXPECT_EQ(r.back(), "loaded");  // the next video is ready again
    EXPECT_EQ(ads.count("RewardedAdClosed event received"), 1);
}

TEST(AdService, RewardedRequestBeforeInitialisationFailsAtOnceQuietly) {
    Ads ads;
    ads.showRewarded();
    // Checked without running a frame: the failure callback has to come from inside the
    // ShowRewardedAd call.
    EXPECT_EQ(ads.failures, 1);
    EXPECT_TRUE(ads.trace.named("ad_request").empty());
    EXPECT_EQ(ads.count("Rewarded ad is not ready yet"), 0);
}

TEST(AdService, RewardedNotLoadedYetFailsAndStartsALoad) {
    SimAdSettings s;
    s.loadLatencySeconds = 3;
    Ads ads(s);
    ads.service->InitializeAds();
    ads.run(0.5);  // initialised, first load still under way
    // Counted after initialisation, so the requests of the first loads are left out and only the
    // one made by the show call is measured.
    const auto requests = ads.trace.named("ad_request").size();
    ads.showRewarded();
    EXPECT_EQ(ads.failures, 1);
    EXPECT_EQ(ads.trace.named("ad_request").size(), requests + 1);
    EXPECT_EQ(ads.count("Rewarded ad is not ready yet"), 1);
}

TEST(AdService, ConsentGatesEveryRequestAndNpa) {
    {
        Ads ads;
        // Overrides the 1 set by the fixture, and must come before InitializeAds for the refusal
        // to be seen.
        GamePrefs::SetPolicy(0);
        ads.service->InitializeAds();
        ads.run(2);
        EXPECT_FALSE(ads.service->initialized);
        EXPECT_TRUE(ads.trace.named("ad_request").empty());
    }
    // -1 means the key is never written. Only a stored 1 leaves npa empty; an unset key, 0 and 2
    // all give "1".
    for (int consent : {-1, 0, 1, 2}) {
        Ads ads;
        if (consent >= 0) GamePrefs::store().setInt(GamePrefs::consentSetKey, consent);
        ads.ready();
        auto requests = ads.trace.named("ad_request");
        ASSERT_FALSE(requests.empty());
        for (const auto& r : requests) {
            EXPECT_EQ(r.text("npa"), consent == 1 ? "" : "1") << consent;
            EXPECT_NE(r.text("keywords").find("game"), std::string::npos);
        }
    }
}

TEST(AdService, InterstitialsRotateAndAnEmptyListIsSkipped) {
    {
        Ads ads;
        ads.ready();
        // Reads the whole trace again on each call, so the list holds every interstitial request
        // since the fixture was built.
        auto units = [&] {
            std::vector<std::string> out;
            for (const auto& r : ads.trace.named("ad_request"))
                if (r.text("format") == "interstitial") out.push_back(r.text("unit"));
            return out;
        };
        EXPECT_EQ(units(), (std::vector<std::string>{"A"}));
        for (int i = 0; i < 3; ++i) {
            ads.service->ShowInterstitial();
            ads.run(7);
        }
        // The first load asks for A, then each of the three shows leads to one more request: B, A,
        // B. The list wraps round after its last entry.
        EXPECT_EQ(units(), (std::vector<std::string>{"A", "B", "A", "B"}));
    }
    // One service per run: the next one comes after the first is gone.
    Ads none({}, {});
    none.ready();
    none.service->ShowInterstitial();
    none.run(1);
    EXPECT_EQ(none.count("No interstitial ad units are set; interstitials are skipped"), 1);
    EXPECT_EQ(none.results("interstitial").size(), 0u);
}

TEST(AdService, OfflineRetriesEveryFiveRealSecondsAndInitialisesOnce) {
    Ads ads;
    ads.device.setReachability(Reachability::None);
    ads.world.setTimeScale(0);  // real seconds go on while frozen
    ads.service->InitializeAds();
    ads.service->InitializeAds();  // one retry waits, the second ends at once
    // 294 frames is just short of the five second retry. The next 12 bring the total to 306
    // frames, or 5.1 seconds, so the retry falls after the network has come back.
    ads.run(4.9);
    EXPECT_FALSE(ads.service->initialized);
    // A local network is enough to count as online.
    ads.device.setReachability(Reachability::LocalNetwork);
    ads.run(0.2);
    ads.service->InitializeAds();  // asked again before the answer: still one completion
    ads.run(1);
    EXPECT_TRUE(ads.service->initialized);
    int rewardedLoads = 0;
    for (const auto& r : ads.trace.named("ad_request"))
        if (r.text("format") == "rewarded") ++rewardedLoads;
    // The first loads follow a completed initialisation, so a second completion would show up as a
    // second rewarded request.
    EXPECT_EQ(rewardedLoads, 1);
}

TEST(AdService, BannerHiddenBeforeItLoadsStaysHidden) {
    SimAdSettings s;
    s.loadLatencySeconds = 1;
    Ads ads(s);
    ads.service->InitializeAds();
    ads.run(0.4);  // initialised, banner requested
    // 24 frames have passed, well under the one second load latency, so the banner arrives after
    // it was hidden and must not appear.
    ads.service->HideBanner();
    ads.run(2);
    EXPECT_TRUE(ads.sdk.visibleBanners().empty());
    EXPECT_FALSE(MobAdsNetwork::isBannerCreated);
}

TEST(AdService, BannerHiddenBeforeInitialisationIsNeverRequested) {
    SimAdSettings s;
    Ads early(s);
    early.service->HideBanner();  // before initialisation: no banner is ever requested
    early.ready();
    for (const auto& r : early.trace.named("ad_request")) {
        EXPECT_NE(r.text("format"), "banner");
    }
}

TEST(AdService, NativeAdFillsThePanelOnTheNextFrame) {
    Ads ads;
    SceneObject* panel = ads.world.createObject("Panel");
    ads.service->adNativePanel = panel;
    ads.run(0.1);
    EXPECT_FALSE(panel->activeSelf());
    // With scaled time stopped, the panel must still be filled and switched on.
    ads.world.setTimeScale(0);
    ads.ready();
    EXPECT_TRUE(panel->activeSelf());
}

// A tap on the panel opens the page of the ad it shows, and nothing before an ad has filled it.
TEST(AdService, ATapOnTheNativeAdOpensItsAdvertisersPage) {
    SimAdSettings settings;
    settings.nativeContent.clickUrl = "https://advertiser.example/den";
    Ads ads(settings);
    test::LinkDevice desktop;
    // Replaces the device that the fixture's constructor installed, so it has to come after the
    // fixture is built.
    setDevice(&desktop);
    ads.service->NativeAdClicked();
    EXPECT_TRUE(desktop.links.empty());
    ads.ready();
    ads.service->NativeAdClicked();
    EXPECT_EQ(desktop.links, std::vector<std::string>{"https://advertiser.example/den"});
    EXPECT_EQ(ads.trace.named("ad_clicked").size(), 1u);
    // The local device is destroyed before the fixture, so it is unhooked here rather than left to
    // the fixture's destructor.
    setDevice(nullptr);
}

TEST(AdService, StoreLinkOnlyWithAWellFormedPackageName) {
    struct Case {
        const char* package;
        bool opens;
    };
    // Accepted names are dot-separated parts that start with a letter and may go on with digits or
    // underscores. Refused are an empty name, an empty part in the middle or at the end, a part
    // starting with a digit, and characters such as ; or & that would change the link.
    for (Case c : {Case{"org.timberpaw.game", true}, Case{"a1.b_2", true}, Case{"", false},
                   Case{"org..game", false}, Case{"1org.game", false}, Case{"org.game;rm", false},
                   Case{"org.game&x=1", false}, Case{"org.", false}}) {
        Ads ads;
        test::LinkDevice phone;
        phone.appStore = true;
        setDevice(&phone);
        ads.service->PackageName = c.package;
        ads.service->RateUs();
        EXPECT_EQ(phone.links.size(), c.opens ? 1u : 0u) << c.package;
        if (c.opens) {
            EXPECT_EQ(phone.links[0], std::string("market://details?id=") + c.package);
        }
        setDevice(nullptr);
    }
}

// A desktop has no store app: the rate link is the game's web page, and the caller hears of it
// only when the device reports the page open.
TEST(AdService, OnTheDesktopRatingOpensTheGamesPageAndReportsOnlyAnOpenedPage) {
    for (bool opens : {true, false}) {
        Ads ads;
        test::LinkDevice desktop;
        desktop.opens = opens;
        setDevice(&desktop);
        ads.service->RatePage = "https://timberpaw.example/rate";
        int opened = 0;
        ads.service->RateUs([&opened] { ++opened; });
        EXPECT_EQ(desktop.links, std::vector<std::string>{"https://timberpaw.example/rate"});
        EXPECT_EQ(opened, 0);
        // The device delivers its answer only when polled, so the count is still 0 after the link
        // has been handed over.
        desktop.poll();
        EXPECT_EQ(opened, opens ? 1 : 0) << opens;
        setDevice(nullptr);
    }
    // The headless device refuses every link: nothing is reported opened.
    Ads ads;
    int opened = 0;
    ads.service->RateUs([&opened] { ++opened; });
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(ads.trace.named("url_refused").size(), 1u);
    // RatePage is not set in this fixture, so the refused address is the one the service falls
    // back on.
    EXPECT_EQ(ads.trace.named("url_refused")[0].text("url"), "https://timberpaw.example/");
}

TEST(AdService, ASecondServiceDestroysItselfAndTheReferenceClears) {
    Ads ads;
    SceneObject* second = ads.world.createObject("Ads2");
    second->addComponent(std::make_shared<MobAdsNetwork>());
    ads.run(0.1);
    EXPECT_EQ(MobAdsNetwork::live(), ads.service);
    // The whole object is gone, not just its component, while live() still gives the first
    // service.
    EXPECT_EQ(ads.world.findByPath("/Ads2"), nullptr);
    // From here on the fixture's service pointer must not be used; the last check goes through
    // live() instead.
    ads.world.destroy(&ads.service->object());
    ads.run(0.1);
    EXPECT_EQ(MobAdsNetwork::live(), nullptr);
}

}  // namespace
}  // namespace tp
