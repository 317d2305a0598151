// The rewarded ad's contract: every way a load and a show can end, the reward always before
// closed, the close button, and the countdown the overlay draws.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/sim_ad_network/sim_ad_ids.h"
#include "tests/backends/sim_ad_network/ad_test_support.h"

namespace tp {
namespace {

using test::EventLog;
using test::gameRequest;
using test::runFor;

// One row of the outcome table. `events` is the full text the handlers logged, with amounts and
// messages, while `traced` holds only the result names, so a finished video is "earned_reward:
// coins 3" in one and "earned_reward" in the other. A null `configure` keeps the default settings,
// and `load` false goes straight to the show.
struct RewardedCase {
    const char* what;
    std::function<void(SimAdSettings&)> configure;
    bool load;
    std::vector<std::string> events;
    std::vector<std::string> traced;
};

// Each table row becomes its own test; `what` is streamed into the failure text because the suite
// is instantiated without a name generator.
class RewardedOutcome : public ::testing::TestWithParam<RewardedCase> {};

// Loads (or not), shows after a second, and lets ten seconds pass: long enough for any video.
TEST_P(RewardedOutcome, DeliversExactlyTheContractsEvents) {
    const RewardedCase& c = GetParam();
    SimAdSettings settings;
    // Set before the row's own changes, so a row could still override it. The amount 3 is printed
    // with %g, which gives "3" rather than "3.000000".
    settings.reward = {"coins", 3};
    // Rows without changes hold an empty std::function, and calling one of those throws, hence the
    // test first.
    if (c.configure) c.configure(settings);
    SimAdNetwork network(settings);
    TraceRecorder recorder;
    auto ad = network.createRewarded(kSimRewardedUnitId);
    EventLog log;
    log.attach(*ad);

    // One second is 60 frames, twice the default load latency of 0.5 s, so a result has been
    // delivered before the show.
    if (c.load) ad->load(gameRequest());
    runFor(network, 1.0);
    ad->show();
    // Checked before the next pump: the ad must count as used as soon as show() returns. It also
    // holds for the rows where nothing was loaded or the show is going to fail.
    EXPECT_FALSE(ad->isLoaded()) << c.what << ": a show uses the ad up";
    runFor(network, 10.0);

    // Whole vectors are compared, so a missing, extra or misplaced event fails the row, including
    // a reward that comes after closed.
    EXPECT_EQ(log.events, c.events) << c.what;
    EXPECT_EQ(test::traceResults(recorder), c.traced) << c.what;
    EXPECT_FALSE(network.isShowing()) << c.what;
}

// The rows pair each way to end a show with its events. A show that fails yields neither opened
// nor closed, and a viewer who leaves early gets closed without the reward.
INSTANTIATE_TEST_SUITE_P(
    Table, RewardedOutcome,
    ::testing::Values(RewardedCase{"watched to the end",
                                   nullptr,
                                   true,
                                   {"loaded", "opened", "earned_reward: coins 3", "closed"},
                                   {"loaded", "opened", "earned_reward", "closed"}},
                      RewardedCase{"closed early",
                                   [](SimAdSettings& s) { s.viewer = SimViewer::CloseEarly; },
                                   true,
                                   {"loaded", "opened", "closed"},
                                   {"loaded", "opened", "closed"}},
                      RewardedCase{"closes late but the video is shorter: watched to the end",
                                   [](SimAdSettings& s) {
                                       // The viewer would leave at 8 s but the video ends at 3 s.
                                       // The earlier moment wins, so this counts as watched to the
                                       // end and the reward is due.
                                       s.viewer = SimViewer::CloseEarly;
                                       s.videoSeconds = 3;
                                       s.closeAfterSeconds = 8;
                                   },
                                   true,
                                   {"loaded", "opened", "earned_reward: coins 3", "closed"},
                                   {"loaded", "opened", "earned_reward", "closed"}},
                      RewardedCase{
                          "no fill, then a show of nothing",
                          [](SimAdSettings& s) { s.fill.rewarded = 0; },
                          true,
                          {"failed_to_load: No fill.", "failed_to_show: The ad has not loaded."},
                          {"failed_to_load", "failed_to_show"}},
                      RewardedCase{"loaded but fails to show",
                                   [](SimAdSettings& s) { s.failToShow = true; },
                                   true,
                                   {"loaded", "failed_to_show: The ad could not be shown."},
                                   {"loaded", "failed_to_show"}},
                      RewardedCase{"shown without a load",
                                   nullptr,
                                   false,
                                   {"failed_to_show: The ad has not loaded."},
                                   {"failed_to_show"}}));

// Walks through one load and one show with the default settings, checking just before and just
// after each deadline: 0.5 s for the load, 5 s for the video.
TEST(RewardedTiming, ResultsArriveAfterTheLatencyAndTheRewardAtTheVideosEnd) {
    SimAdNetwork network;
    auto ad = network.createRewarded(kSimRewardedUnitId);
    EventLog log;
    log.attach(*ad);

    ad->load(gameRequest());
    // 27 frames make 0.45 s, short of the 0.5 s latency. The 6 frames further down bring the total
    // to 33, or 0.55 s, so the result must fall between the two checks.
    runFor(network, 0.45);
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(ad->isLoaded());
    runFor(network, 0.1);
    EXPECT_EQ(log.events, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(ad->isLoaded());

    ad->show();
    // Nothing is delivered inside show(): opening comes from the next pump.
    EXPECT_EQ(log.events.size(), 1u);
    // The show already counts as running although its opened event is still waiting, so an overlay
    // can be drawn from this moment. No time has passed yet, hence the full 5 seconds left.
    EXPECT_TRUE(network.isShowing());
    EXPECT_EQ(network.showingFormat(), AdFormat::Rewarded);
    EXPECT_DOUBLE_EQ(network.remainingSeconds(), 5.0);
    // 294 frames leave a tenth of a second. The remainder is compared with a tolerance because
    // adding 1/60 that many times gathers rounding error.
    runFor(network, 4.9);
    EXPECT_EQ(log.events, (std::vector<std::string>{"loaded", "opened"}));
    EXPECT_NEAR(network.remainingSeconds(), 0.1, 1e-6);
    // 12 more frames carry the show from 4.9 s to 5.1 s, over the end of the video, so the reward
    // and closed both arrive in this stretch.
    runFor(network, 0.2);
    // "reward 1" is the reward of untouched settings; the table test above sets its own.
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"loaded", "opened", "earned_reward: reward 1", "closed"}));
    EXPECT_FALSE(network.isShowing());
    EXPECT_EQ(network.remainingSeconds(), 0.0);
}

// The button ends the show on the spot, but the closed event still travels through the queue and
// reaches the handler in a later pump.
TEST(RewardedCloseButton, ClosesAtOnceWithoutAReward) {
    SimAdNetwork network;
    auto ad = network.createRewarded(kSimRewardedUnitId);
    EventLog log;
    log.attach(*ad);
    ad->load(gameRequest());
    runFor(network, 1.0);
    ad->show();
    runFor(network, 1.0);
    // One second of the five has been played, so the press comes well before the reward is earned.
    EXPECT_NEAR(network.remainingSeconds(), 4.0, 1e-6);

    EXPECT_TRUE(network.closeNow());
    EXPECT_FALSE(network.isShowing()) << "the overlay goes away with the button press";
    EXPECT_FALSE(network.closeNow()) << "nothing left to close";
    // A step of zero delivers what is waiting without moving the clock, which shows that closed
    // needs no further time.
    network.pump(0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"loaded", "opened", "closed"}));
    // The reward and the viewer's own close that were on their way never arrive.
    runFor(network, 10.0);
    // Ten more seconds pass the point where the video would have ended, so a reward or a second
    // closed left in the queue would raise the count above three.
    EXPECT_EQ(log.events.size(), 3u);
}

// Here opened is still queued when the button is pressed. Closing must not discard it or overtake
// it, or a handler would see closed for an ad that never opened.
TEST(RewardedCloseButton, PressedBeforeTheFirstPumpStillOpensFirst) {
    SimAdNetwork network;
    auto ad = network.createRewarded(kSimRewardedUnitId);
    EventLog log;
    log.attach(*ad);
    ad->load(gameRequest());
    runFor(network, 1.0);
    ad->show();
    network.closeNow();
    // Six seconds outlast the 5 s video, so a reward that survived the press would show up in the
    // log.
    runFor(network, 6.0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"loaded", "opened", "closed"}));
}

// The second ad is an interstitial, so the rule is seen to hold across formats. Its show is
// refused, and the first ad's run goes on to its reward undisturbed.
TEST(RewardedShow, OnlyOneFullScreenAdShowsAtATime) {
    SimAdNetwork network;
    auto first = network.createRewarded(kSimRewardedUnitId);
    auto second = network.createInterstitial(kSimInterstitialUnitId);
    EventLog firstLog, secondLog;
    firstLog.attach(*first);
    secondLog.attach(*second);
    first->load(gameRequest());
    second->load(gameRequest());
    runFor(network, 1.0);

    first->show();
    second->show();
    runFor(network, 6.0);
    EXPECT_EQ(firstLog.events,
              (std::vector<std::string>{"loaded", "opened", "earned_reward: reward 1", "closed"}));
    EXPECT_EQ(secondLog.events, (std::vector<std::string>{
                                    "loaded", "failed_to_show: Another ad is already showing."}));
}

// The viewer's behaviour can be switched on a living network, and the same ad object can be loaded
// and shown again after each run.
TEST(RewardedShow, SettingsChangedBetweenShowsPickEachPath) {
    SimAdNetwork network;
    auto ad = network.createRewarded(kSimRewardedUnitId);
    EventLog log;
    log.attach(*ad);

    // Clearing the log first lets each run be judged alone. The lambda returns a copy of the
    // events, so a later clear does not touch a result already handed out.
    auto loadAndShow = [&] {
        log.events.clear();
        ad->load(gameRequest());
        runFor(network, 1.0);
        ad->show();
        runFor(network, 6.0);
        return log.events;
    };
    EXPECT_EQ(loadAndShow().size(), 4u);
    // This is a local copy: changing it has no effect on the network until setSettings() is
    // called.
    SimAdSettings settings = network.settings();
    settings.viewer = SimViewer::CloseEarly;
    network.setSettings(settings);
    EXPECT_EQ(loadAndShow(), (std::vector<std::string>{"loaded", "opened", "closed"}));
    settings.viewer = SimViewer::WatchToEnd;
    network.setSettings(settings);
    // Back to four events: loaded, opened, the reward and closed. The early close of the run
    // before leaves nothing behind.
    EXPECT_EQ(loadAndShow().size(), 4u);
}

}  // namespace
}  // namespace tp
