// The simulated network's other formats and guarantees: initialisation, banners,
// interstitials, native ads, what requests put in the trace, destroyed ads, determinism and
// bad settings.
#include "backends/sim_ad_network/sim_ad_network.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "backends/sim_ad_network/sim_ad_ids.h"
#include "engine/log.h"
#include "tests/backends/sim_ad_network/ad_test_support.h"
#include "tests/support/log_capture.h"

namespace tp {
namespace {

using test::EventLog;
using test::gameRequest;
using test::runFor;
using Events = std::vector<std::string>;

// --- initialisation ----------------------------------------------------------------------

TEST(SimInit, CompletesOncePerCallAfterItsLatency) {
    // The two calls are staggered by 0.1 s. At 0.25 s the first has waited 0.25 s and is done,
    // while the second has waited only 0.15 s and is not; 0.1 s later the second has waited 0.25 s
    // too. The test therefore holds for a default latency between those two values.
    SimAdNetwork network;
    int first = 0, second = 0;
    bool ready = false;
    network.initialize([&](InitStatus status) {
        ++first;
        ready = status.ready;
    });
    runFor(network, 0.1);
    network.initialize([&](InitStatus) { ++second; });
    runFor(network, 0.15);
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(ready);
    EXPECT_EQ(second, 0) << "the second call has its own latency";
    runFor(network, 0.1);
    EXPECT_EQ(second, 1);
    // Five idle seconds would reveal a callback that fires more than once.
    runFor(network, 5.0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// Even with zero latency the callback waits for a pump, so a caller can finish its own setup after
// initialize() returns without being re-entered.
TEST(SimInit, NeverCompletesInsideTheCallEvenWithoutLatency) {
    SimAdSettings settings;
    settings.initLatencySeconds = 0;
    SimAdNetwork network(settings);
    int calls = 0;
    network.initialize([&](InitStatus) { ++calls; });
    // Another call on the network, made while the callback is due, must not deliver it either;
    // only the pump does.
    network.setIosAppPauseOnBackground(true);
    EXPECT_EQ(calls, 0);
    network.pump(0);
    EXPECT_EQ(calls, 1);
}

// --- banners -----------------------------------------------------------------------------

struct BannerCase {
    // A fill of 1 or 0 takes chance out of the draw, so each row has one possible result.
    const char* what;
    double fill;
    Events events;
    bool visible;
};

class BannerLoad : public ::testing::TestWithParam<BannerCase> {};

// A banner has no separate show step: a successful load alone makes it visible, and a failed one
// leaves nothing to draw.
TEST_P(BannerLoad, LoadsOrFailsAndIsDrawnOnlyWhenLoaded) {
    const BannerCase& c = GetParam();
    SimAdSettings settings;
    settings.fill.banner = c.fill;
    SimAdNetwork network(settings);
    auto banner =
        network.createBanner(kSimBannerUnitId, BannerSize::SmartBanner, BannerPosition::Top);
    EventLog log;
    log.attach(*banner);
    banner->load(gameRequest());
    EXPECT_TRUE(network.visibleBanners().empty()) << c.what << ": nothing before the result";
    // Twice the default load latency, so the result is in for either row.
    runFor(network, 1.0);
    EXPECT_EQ(log.events, c.events) << c.what;
    EXPECT_EQ(network.visibleBanners().size(), c.visible ? 1u : 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, BannerLoad,
                         ::testing::Values(BannerCase{"filled", 1, {"loaded"}, true},
                                           BannerCase{
                                               "no fill", 0, {"failed_to_load: No fill."}, false}));

// Follows one banner through its life. Hiding affects only whether it is drawn and can be tapped;
// its loaded content stays, so show() brings it back without another request.
TEST(SimBanner, HidesShowsAndOpensItsLandingPageWhenTapped) {
    SimAdNetwork network;
    auto banner =
        network.createBanner(kSimBannerUnitId, BannerSize::SmartBanner, BannerPosition::Top);
    EventLog log;
    log.attach(*banner);
    EXPECT_FALSE(network.clickBanner()) << "nothing to tap before a load";
    banner->load(gameRequest());
    runFor(network, 1.0);

    auto visible = network.visibleBanners();
    // Fatal on purpose: the lines below index element 0, which would be out of bounds on an empty
    // list.
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].unit, kSimBannerUnitId);
    EXPECT_EQ(visible[0].size, BannerSize::SmartBanner);
    EXPECT_EQ(visible[0].position, BannerPosition::Top);

    banner->hide();
    EXPECT_TRUE(network.visibleBanners().empty());
    EXPECT_FALSE(network.clickBanner()) << "a hidden banner cannot be tapped";
    // No pump is needed between hide() or show() and the check, because visibility changes at once
    // and is not an event.
    banner->show();
    EXPECT_EQ(network.visibleBanners().size(), 1u);

    EXPECT_TRUE(network.clickBanner());
    // The tap only queues opened. Pumping by zero delivers it while leaving the landing page open,
    // since closed needs time to pass.
    network.pump(0);
    EXPECT_EQ(log.events, (Events{"loaded", "opened"}));
    // Nobody closes the landing page here; it closes by itself within these two seconds.
    runFor(network, 2.0);
    EXPECT_EQ(log.events, (Events{"loaded", "opened", "closed"}));

    banner->destroy();
    EXPECT_TRUE(network.visibleBanners().empty());
}

// --- interstitials -----------------------------------------------------------------------

TEST(SimInterstitial, LoadsShowsAndClosesAfterItsVideo) {
    SimAdNetwork network;
    TraceRecorder recorder;
    auto ad = network.createInterstitial(kSimInterstitialUnitId);
    EventLog log;
    log.attach(*ad);

    ad->load(gameRequest());
    EXPECT_FALSE(ad->isLoaded());
    // 30 frames add up to the default latency of 0.5 s with no frame to spare, so this also checks
    // that a result is not held back past its due time.
    runFor(network, 0.5);
    EXPECT_TRUE(ad->isLoaded());
    ad->show();
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_EQ(network.showingFormat(), AdFormat::Interstitial);
    // 240 frames, or 4 s, leave the 5 s video running. The 66 frames that follow reach 5.1 s, so
    // closed falls in the second stretch.
    runFor(network, 4.0);
    EXPECT_EQ(log.events, (Events{"loaded", "opened"}));
    runFor(network, 1.1);
    EXPECT_EQ(log.events, (Events{"loaded", "opened", "closed"}));
    EXPECT_FALSE(network.isShowing());
    EXPECT_EQ(test::traceResults(recorder), (Events{"loaded", "opened", "closed"}));

    // The next show needs a new load.
    ad->show();
    // The refusal is queued like other events, so a pump is needed before it can be seen. Only the
    // last entry is checked because the log still holds the first show's events.
    network.pump(0);
    EXPECT_EQ(log.events.back(), "failed_to_show: The ad has not loaded.");
}

// An ad keeps one request at a time, and a new load() restarts the wait from zero.
TEST(SimInterstitial, ASecondLoadReplacesTheFirst) {
    SimAdNetwork network;
    TraceRecorder recorder;
    auto ad = network.createInterstitial(kSimInterstitialUnitId);
    EventLog log;
    log.attach(*ad);
    ad->load(gameRequest());
    // The first request would be due at 0.5 s. After 0.25 s and then 0.3 s the clock stands at
    // 0.55 s, past that moment, but the second request is only 0.3 s old. The last 0.25 s makes it
    // 0.55 s old, and its result is the one delivered.
    runFor(network, 0.25);
    ad->load(gameRequest());
    runFor(network, 0.3);
    EXPECT_TRUE(log.events.empty()) << "the first request's result is discarded";
    runFor(network, 0.25);
    EXPECT_EQ(log.events, (Events{"loaded"}));
    // Both requests appear in the trace although only one gets a result, so counts of requests and
    // results need not match.
    EXPECT_EQ(recorder.named("ad_request").size(), 2u);

    // Reloading a loaded ad drops it until the new result arrives.
    ad->load(gameRequest());
    EXPECT_FALSE(ad->isLoaded());
    runFor(network, 1.0);
    EXPECT_TRUE(ad->isLoaded());
    // The reload is reported as a load of its own, giving a second "loaded" in the same log.
    EXPECT_EQ(log.events, (Events{"loaded", "loaded"}));
}

// --- native ads --------------------------------------------------------------------------

TEST(SimNative, DeliversEveryFieldOfTheContent) {
    SimAdSettings settings;
    settings.nativeContent = {"Den supplies", "Visit", "Sim Den Co", "den_icon", "den_choices"};
    SimAdNetwork network(settings);
    auto loader = network.createNativeAdLoader(kSimNativeUnitId);
    std::vector<NativeAdContent> received;
    // A handler of its own is used because EventLog keeps only the headline.
    loader->handlers().onLoaded = [&](const NativeAdContent& c) { received.push_back(c); };
    loader->load(gameRequest());
    runFor(network, 1.0);

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].headline, "Den supplies");
    EXPECT_EQ(received[0].callToAction, "Visit");
    EXPECT_EQ(received[0].advertiser, "Sim Den Co");
    EXPECT_EQ(received[0].iconImage, "den_icon");
    EXPECT_EQ(received[0].adChoicesImage, "den_choices");
}

// Native ads report a missing fill in the same words as the other formats.
TEST(SimNative, ReportsNoFill) {
    SimAdSettings settings;
    settings.fill.native = 0;
    SimAdNetwork network(settings);
    auto loader = network.createNativeAdLoader(kSimNativeUnitId);
    EventLog log;
    log.attach(*loader);
    loader->load(gameRequest());
    runFor(network, 1.0);
    EXPECT_EQ(log.events, (Events{"failed_to_load: No fill."}));
}

// --- requests in the trace ---------------------------------------------------------------

struct RequestCase {
    // `npa` and `keywords` are the texts expected in the trace, not input. An empty one goes with
    // a request that carries no such extra or no keywords.
    const char* what;
    AdFormat format;
    AdRequest request;
    std::string npa;
    std::string keywords;
};

class RequestTrace : public ::testing::TestWithParam<RequestCase> {};

// Consent and keywords must reach the trace the same way for each format, so one body handles all
// four and the row picks which ad to make.
TEST_P(RequestTrace, RecordsFormatUnitConsentAndKeywords) {
    const RequestCase& c = GetParam();
    SimAdNetwork network;
    TraceRecorder recorder;
    std::string unit;
    // These are declared outside the switch so that the chosen ad lives until its result is
    // delivered. Created inside a case, it would be destroyed there and its pending result
    // dropped.
    std::unique_ptr<BannerView> banner;
    std::unique_ptr<InterstitialAd> interstitial;
    std::unique_ptr<RewardedAd> rewarded;
    std::unique_ptr<NativeAdLoader> native;
    switch (c.format) {
        case AdFormat::Banner:
            unit = kSimBannerUnitId;
            banner = network.createBanner(unit, BannerSize::SmartBanner, BannerPosition::Top);
            banner->load(c.request);
            break;
        case AdFormat::Interstitial:
            unit = kSimInterstitialUnitId;
            interstitial = network.createInterstitial(unit);
            interstitial->load(c.request);
            break;
        case AdFormat::Rewarded:
            unit = kSimRewardedUnitId;
            rewarded = network.createRewarded(unit);
            rewarded->load(c.request);
            break;
        case AdFormat::Native:
            unit = kSimNativeUnitId;
            native = network.createNativeAdLoader(unit);
            native->load(c.request);
            break;
    }
    // The request is traced when it is made, not when its result arrives.
    const auto requests = recorder.named("ad_request");
    // Fatal on purpose, because the checks below index the first event.
    ASSERT_EQ(requests.size(), 1u) << c.what;
    EXPECT_EQ(requests[0].text("format"), toString(c.format)) << c.what;
    EXPECT_EQ(requests[0].text("unit"), unit) << c.what;
    EXPECT_EQ(requests[0].text("npa"), c.npa) << c.what;
    EXPECT_EQ(requests[0].text("keywords"), c.keywords) << c.what;

    // The default settings fill these requests, and one second covers the latency, so a single
    // success follows.
    runFor(network, 1.0);
    const auto results = recorder.named("ad_result");
    ASSERT_EQ(results.size(), 1u) << c.what;
    EXPECT_EQ(results[0].text("format"), toString(c.format)) << c.what;
    EXPECT_EQ(results[0].text("unit"), unit) << c.what;
    EXPECT_EQ(results[0].text("result"), "loaded") << c.what;
    // field() gives null for a field that is missing, so this asks that the message be left out
    // rather than written as empty text.
    EXPECT_EQ(results[0].field("message"), nullptr) << c.what << ": no message on success";
}

// The row with repeated entries shows two different rules: "game", "wolf", "game" becomes
// "game,wolf", the first place kept, while npa set to "0" and then "1" ends as "1", the last value
// kept.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestTrace,
    ::testing::Values(
        RequestCase{"banner, non-personalised", AdFormat::Banner, gameRequest(), "1", "game"},
        RequestCase{"interstitial, non-personalised", AdFormat::Interstitial, gameRequest(), "1",
                    "game"},
        RequestCase{"rewarded, non-personalised", AdFormat::Rewarded, gameRequest(), "1", "game"},
        RequestCase{"native, non-personalised", AdFormat::Native, gameRequest(), "1", "game"},
        RequestCase{"rewarded with consent: no npa extra", AdFormat::Rewarded,
                    AdRequest::Builder().addKeyword("game").build(), "", "game"},
        RequestCase{"keywords in order, once each", AdFormat::Banner,
                    AdRequest::Builder()
                        .addKeyword("game")
                        .addKeyword("wolf")
                        .addKeyword("game")
                        .addExtra("npa", "0")
                        .addExtra("npa", "1")
                        .build(),
                    "1", "game,wolf"},
        RequestCase{"empty request", AdFormat::Interstitial, AdRequest::Builder().build(), "",
                    ""}));

// No handlers are attached here, so the trace is shown to record failures whether or not anyone
// listens.
TEST(SimTrace, FailuresCarryTheirMessage) {
    SimAdSettings settings;
    settings.fill.interstitial = 0;
    SimAdNetwork network(settings);
    TraceRecorder recorder;
    auto ad = network.createInterstitial(kSimInterstitialUnitId);
    ad->load(gameRequest());
    runFor(network, 1.0);
    // After the failed load there is nothing to show, which produces the second failure. Its
    // message differs from the first, so the two cannot be confused.
    ad->show();
    network.pump(0);
    const auto results = recorder.named("ad_result");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].text("result"), "failed_to_load");
    EXPECT_EQ(results[0].text("message"), SimAdNetwork::kNoFillMessage);
    EXPECT_EQ(results[1].text("result"), "failed_to_show");
    EXPECT_EQ(results[1].text("message"), SimAdNetwork::kNotLoadedMessage);
}

// --- destroyed ads -----------------------------------------------------------------------

TEST(SimDestroy, PendingResultsOfADestroyedAdNeverArrive) {
    SimAdNetwork network;
    TraceRecorder recorder;
    auto banner =
        network.createBanner(kSimBannerUnitId, BannerSize::SmartBanner, BannerPosition::Top);
    auto interstitial = network.createInterstitial(kSimInterstitialUnitId);
    auto rewarded = network.createRewarded(kSimRewardedUnitId);
    auto native = network.createNativeAdLoader(kSimNativeUnitId);
    EventLog log;
    log.attach(*banner);
    log.attach(*interstitial);
    log.attach(*rewarded);
    log.attach(*native);
    banner->load(gameRequest());
    interstitial->load(gameRequest());
    rewarded->load(gameRequest());
    native->load(gameRequest());

    // Two destroyed explicitly, two dropped by their owner.
    banner->destroy();
    rewarded->destroy();
    interstitial.reset();
    native.reset();
    // Two seconds is far past the 0.5 s at which the results were due. The trace must stay empty
    // too: a dropped result is not recorded as if it had been delivered.
    runFor(network, 2.0);
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(recorder.named("ad_result").empty());

    // Every later call on a destroyed ad is a harmless no-op.
    rewarded->load(gameRequest());
    // A show on a destroyed ad stays silent, unlike one on an ad that has not loaded, which
    // reports failed_to_show.
    rewarded->show();
    banner->destroy();
    runFor(network, 2.0);
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(rewarded->isLoaded());
}

// Dropping the ad must also free the screen; a show left marked as running would make later ads
// fail with "Another ad is already showing."
TEST(SimDestroy, DestroyingAShowingAdEndsTheShowSilently) {
    SimAdNetwork network;
    auto ad = network.createRewarded(kSimRewardedUnitId);
    EventLog log;
    log.attach(*ad);
    ad->load(gameRequest());
    runFor(network, 1.0);
    ad->show();
    runFor(network, 1.0);
    // Fatal, because the rest proves nothing unless a show was running at this point.
    ASSERT_TRUE(network.isShowing());
    ad.reset();
    EXPECT_FALSE(network.isShowing());
    runFor(network, 10.0);
    // Neither the reward nor closed follows, so code that waits for closed to resume a game must
    // not destroy the ad during its show.
    EXPECT_EQ(log.events, (Events{"loaded", "opened"}));
}

// The network has to cope with an ad vanishing in the middle of its own callback, without touching
// it afterwards.
TEST(SimDestroy, AHandlerMayDestroyItsOwnAd) {
    SimAdNetwork network;
    auto ad = network.createRewarded(kSimRewardedUnitId);
    EventLog log;
    log.attach(*ad);
    ad->load(gameRequest());
    runFor(network, 1.0);
    ad->show();
    // The reward's handler drops the ad: the closed event already on its way is not delivered.
    ad->handlers().onUserEarnedReward = [&](const Reward&) {
        // Logged by hand because this handler replaced the one from EventLog, hence the shorter
        // text. The reset comes last: the ad owns the handler that is running, so nothing captured
        // should be used after it.
        log.events.emplace_back("earned_reward");
        ad.reset();
    };
    runFor(network, 6.0);
    EXPECT_EQ(log.events, (Events{"loaded", "opened", "earned_reward"}));
    EXPECT_FALSE(network.isShowing());
}

// The usual order of destruction is reversed here. An ad must notice that its network is gone and
// not reach through a dangling reference.
TEST(SimDestroy, AnAdThatOutlivesItsNetworkDoesNothing) {
    auto network = std::make_unique<SimAdNetwork>();
    auto ad = network->createRewarded(kSimRewardedUnitId);
    EventLog log;
    log.attach(*ad);
    ad->load(gameRequest());
    // A request is still pending at this point; it disappears together with the network and is not
    // reported as a failure.
    network.reset();
    ad->load(gameRequest());
    ad->show();
    EXPECT_FALSE(ad->isLoaded());
    ad->destroy();
    EXPECT_TRUE(log.events.empty());
}

// --- delivery ----------------------------------------------------------------------------

TEST(SimDelivery, EventsArisingInAPumpWaitForTheNext) {
    // A handler that retries at once after a failure, with no latency: each pump delivers one
    // failure instead of looping for ever.
    SimAdSettings settings;
    // A fill of 0 makes each attempt fail, and zero latency makes its result due at once. Together
    // they give the retry below its chance to loop inside a single pump.
    settings.fill.rewarded = 0;
    settings.loadLatencySeconds = 0;
    SimAdNetwork network(settings);
    auto ad = network.createRewarded(kSimRewardedUnitId);
    int failures = 0;
    ad->handlers().onFailedToLoad = [&](const AdError&) {
        ++failures;
        // This load runs while the pump is delivering events. Its failure is due immediately but
        // has to wait for the next pump, so `failures` grows by one per turn: 1, 2, 3.
        ad->load(gameRequest());
    };
    ad->load(gameRequest());
    for (int i = 1; i <= 3; ++i) {
        network.pump(test::kFrame);
        EXPECT_EQ(failures, i);
    }
}

// Clearing the handlers silences the ad but leaves its state alone.
TEST(SimDelivery, DetachedHandlersAreNotCalled) {
    SimAdNetwork network;
    auto ad = network.createInterstitial(kSimInterstitialUnitId);
    EventLog log;
    log.attach(*ad);
    // Assigning an empty set replaces the EventLog callbacks with empty functions. Calling one of
    // those would throw, so the network has to skip them.
    ad->handlers() = {};
    ad->load(gameRequest());
    runFor(network, 1.0);
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(ad->isLoaded()) << "detaching handlers does not stop the ad";
}

// --- determinism -------------------------------------------------------------------------

// Loads one rewarded ad twenty times at fill rate 0.5 and writes down each result.
std::string fillSequence(std::uint64_t seed) {
    SimAdSettings settings;
    settings.fill.rewarded = 0.5;
    SimAdNetwork network(settings, seed);
    auto ad = network.createRewarded(kSimRewardedUnitId);
    std::string sequence;
    ad->handlers().onLoaded = [&] { sequence += 'L'; };
    ad->handlers().onFailedToLoad = [&](const AdError&) { sequence += 'F'; };
    // Each load gets 30 frames, just its 0.5 s latency. A result arriving later would be discarded
    // by the next load and the string would come out short, which the length check in the test
    // below would catch.
    for (int i = 0; i < 20; ++i) {
        ad->load(gameRequest());
        runFor(network, 0.5);
    }
    return sequence;
}

// Two networks built with the same seed must draw the same results, or a recorded session could
// not be replayed.
TEST(SimDeterminism, TheSameSeedGivesTheSameFills) {
    const std::string first = fillSequence(42);
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(fillSequence(42), first);
    // Both letters must occur. A network that ignored the fill rate and always gave one answer
    // would pass the equality check above.
    EXPECT_NE(first.find('L'), std::string::npos);
    EXPECT_NE(first.find('F'), std::string::npos);
    // Another seed must lead elsewhere, which shows that the seed is really used. The seeds are
    // fixed, so the outcome does not vary from run to run.
    EXPECT_NE(fillSequence(7), first);
}

// The network and the banner live on through both runs; only the random sequence goes back to its
// start.
TEST(SimDeterminism, ReseedingRestartsTheSequence) {
    SimAdSettings settings;
    settings.fill.banner = 0.5;
    SimAdNetwork network(settings, 42);
    auto banner =
        network.createBanner(kSimBannerUnitId, BannerSize::SmartBanner, BannerPosition::Top);
    std::string sequence;
    banner->handlers().onLoaded = [&] { sequence += 'L'; };
    banner->handlers().onFailedToLoad = [&](const AdError&) { sequence += 'F'; };
    auto run = [&] {
        // The handlers hold a reference to this string, so it is emptied and reused rather than
        // replaced by a new one.
        sequence.clear();
        for (int i = 0; i < 20; ++i) {
            banner->load(gameRequest());
            runFor(network, 0.5);
        }
        return sequence;
    };
    const std::string first = run();
    // Without this the second run would go on with the draws after the first twenty instead of
    // repeating them.
    network.reseed(42);
    EXPECT_EQ(run(), first);
}

// --- bad data ----------------------------------------------------------------------------

TEST(SimSettings, OutOfRangeValuesAreReplacedAndLoggedOnce) {
    // Must exist before the network, since the constructor already reports the bad settings.
    auto warnings = test::LogCapture::only(LogLevel::Warning);
    SimAdSettings bad;
    bad.fill.rewarded = 1.5;
    bad.fill.native = std::numeric_limits<double>::quiet_NaN();
    bad.videoSeconds = -1;
    bad.loadLatencySeconds = std::numeric_limits<double>::infinity();
    SimAdNetwork network(bad);
    // The same bad values a second time must add no lines.
    network.setSettings(bad);
    network.pump(-1);
    network.pump(std::numeric_limits<double>::quiet_NaN());

    // 1.5 becomes 1.0 and so does NaN, while the negative video length and the infinite latency
    // give way to the defaults of 5 s and 0.5 s.
    EXPECT_EQ(network.settings().fill.rewarded, 1.0);
    EXPECT_EQ(network.settings().fill.native, 1.0);
    EXPECT_EQ(network.settings().videoSeconds, 5.0);
    EXPECT_EQ(network.settings().loadLatencySeconds, 0.5);
    EXPECT_EQ(network.now(), 0.0) << "a bad step leaves the clock where it was";
    // Four lines come from the four bad settings and one from the bad time steps, where -1 and NaN
    // count as the same kind of problem.
    EXPECT_EQ(warnings.lines().size(), 5u) << "one line per kind of problem";
}

}  // namespace
}  // namespace tp
