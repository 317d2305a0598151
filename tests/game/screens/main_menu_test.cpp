/*
 * Plays the main menu from the first launch to quitting: clicks go through buttons found by path,
 * and the results are read back from the store, the trace, the audio state and the simulated ad
 * network. A FrontEndRun stores its keys before it loads scene 0, and the menu applies them once
 * frames run, so tests step at least one frame before they look at it. Policy gates both analytics
 * and ads. Sound, Music and Vibration hold 2 for on, 1 for off and 0 for not yet chosen. Many
 * tests clear the trace right before an action, so that the events counted come from it alone.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "game/ads/native_ad.h"
#include "game/front_end/level_selection.h"
#include "game/front_end/load_screen.h"
#include "game/front_end/menu_buttons.h"
#include "game/saved_state/game_prefs.h"
#include "tests/game/screens/front_end_run.h"

namespace tp {
namespace {

constexpr const char* kPrivacy = "/Canvas/PrivacyPanel";
constexpr const char* kSettings = "/Canvas/SettingsPanel";
constexpr const char* kExit = "/Canvas/ExitPanel";
constexpr const char* kClick = "/Sounds/Click";

// Looks the music up at each call, because every launch builds a new world and a pointer kept from
// an earlier one would dangle. Null when no BGMLoop is live.
AudioSource* menuMusic() {
    BGMLoop* music = BGMLoop::live();
    return music != nullptr ? music->music.get() : nullptr;
}

TEST(MainMenu, FirstRunAsksForConsentThenStartsAnalyticsAndAds) {
    FrontEndRun run;
    // Nothing is stored, so Policy reads as 0. A full second gives a service that starts without
    // consent time to show itself.
    run.seconds(1);
    EXPECT_TRUE(run.active(kPrivacy));
    EXPECT_TRUE(run.analyticsKinds().empty());
    EXPECT_EQ(run.count("ad_request"), 0);
    EXPECT_FALSE(MobAdsNetwork::live()->initialized);
    EXPECT_TRUE(run.device.screenNeverSleeps());
    EXPECT_FALSE(NativeAd::canvas->enabled());
    // The defaults are written while the notice is still open: the settings don't wait for
    // consent.
    for (const char* key : {"Sound", "Music", "Vibration"})
        EXPECT_EQ(run.store->getInt(key), 2) << key;
    ASSERT_NE(menuMusic(), nullptr);
    EXPECT_TRUE(menuMusic()->isHeard());

    run.trace.clear();
    EXPECT_TRUE(run.click("/Canvas/PrivacyPanel/AcceptButton"));
    EXPECT_EQ(run.store->getInt("Policy"), 1);
    // The consent is written and then saved before anything else happens.
    const auto& events = run.trace.events();
    ASSERT_GE(events.size(), 3u);
    auto write = std::find_if(events.begin(), events.end(), [](const TraceEvent& e) {
        return e.ev == "store_write" && e.text("key") == "Policy";
    });
    ASSERT_NE(write, events.end());
    // The save has to be the very next event after the write, so that the consent is kept before
    // either service starts.
    EXPECT_EQ((write + 1)->ev, "store_saved");
    EXPECT_FALSE(run.active(kPrivacy));
    // The order counts: the service is started before the acceptance is reported, because an event
    // handed over without consent isn't stored.
    EXPECT_EQ(run.analyticsKinds(), (std::vector<std::string>{"start", "design"}));
    EXPECT_EQ(run.designIds(), std::vector<std::string>{"MainMenu:PrivacyAccepted:1"});
    EXPECT_EQ(run.soundsFrom(kClick), 1);
    run.seconds(1);
    EXPECT_TRUE(MobAdsNetwork::live()->initialized);
    EXPECT_GT(run.count("ad_request"), 0);
    EXPECT_EQ(MobAdsNetwork::live()->statusOfBanner, BannerStatus::Hide);

    // The next launch on the same data starts both services before the first frame is over.
    run.restart();
    // The recorder outlives the restart, so the first run's events have to go before the second
    // run's are counted.
    run.trace.clear();
    run.frames(1);
    EXPECT_FALSE(run.active(kPrivacy));
    // No design event this time: a stored consent is applied, not given anew.
    EXPECT_EQ(run.analyticsKinds(), std::vector<std::string>{"start"});
    run.seconds(0.4);
    // The banner is up at about 0.42 s and gone at about 0.62 s, so it leaves roughly half a
    // second into the menu.
    EXPECT_EQ(MobAdsNetwork::live()->statusOfBanner, BannerStatus::Show);
    run.seconds(0.2);
    EXPECT_EQ(MobAdsNetwork::live()->statusOfBanner, BannerStatus::Hide);
    EXPECT_TRUE(MobAdsNetwork::live()->initialized);
}

TEST(MainMenu, ConsentCountsOnlyWhenPolicyReadsExactlyOne) {
    struct Case {
        int policy;
        bool accepted;
    };
    // A check for any nonzero value would let 2, 7 and -1 through, so these rows hold the menu to
    // an exact 1.
    for (Case c :
         {Case{0, false}, Case{2, false}, Case{7, false}, Case{-1, false}, Case{1, true}}) {
        FrontEndRun run({{"Policy", c.policy}});
        run.seconds(1);
        EXPECT_EQ(run.active(kPrivacy), !c.accepted) << c.policy;
        EXPECT_EQ(run.analyticsKinds().empty(), !c.accepted) << c.policy;
        EXPECT_EQ(run.count("ad_request") > 0, c.accepted) << c.policy;
        EXPECT_EQ(MobAdsNetwork::live()->initialized, c.accepted) << c.policy;
    }
}

// What the settings look like on screen and in the audio state.
struct AudioState {
    // Silences every source except those that ignore the pause, which is how music can play on
    // with the sound off.
    bool listenerPaused;
    float musicVolume;
    bool musicIgnoresPause;
};

// ASSERT_NE needs a function that returns void and leaves only this helper, not the test that
// called it. The text passed in names the failing case.
void expectAudio(const AudioState& want, const std::string& what) {
    EXPECT_EQ(AudioListener::paused(), want.listenerPaused) << what;
    ASSERT_NE(menuMusic(), nullptr) << what;
    EXPECT_EQ(menuMusic()->volume(), want.musicVolume) << what;
    EXPECT_EQ(menuMusic()->ignoreListenerPause(), want.musicIgnoresPause) << what;
}

TEST(MainMenu, StoredSettingsApplyAtStart) {
    struct Case {
        int sound, music, vibration;
        bool offFaces[3];  // sound, music, vibration
        AudioState audio;
    };
    // The zeros of the first row turn into 2 at the start, so it must end exactly like the second.
    // With all three at 1 the listener is paused, and the music has volume 0 and no longer ignores
    // the pause.
    const Case cases[] = {
        {0, 0, 0, {false, false, false}, {false, 1, true}},
        {2, 2, 2, {false, false, false}, {false, 1, true}},
        {1, 1, 1, {true, true, true}, {true, 0, false}},
        // Sound off with music on: only the music is heard.
        {1, 2, 2, {true, false, false}, {true, 1, true}},
    };
    for (const Case& c : cases) {
        // Three digits name the case in a failure, such as 122 for sound off with music and
        // vibration on.
        const std::string what =
            std::to_string(c.sound) + std::to_string(c.music) + std::to_string(c.vibration);
        FrontEndRun run(
            {{"Policy", 1}, {"Sound", c.sound}, {"Music", c.music}, {"Vibration", c.vibration}});
        run.frames(1);
        EXPECT_EQ(run.store->getInt("Sound"), c.sound == 0 ? 2 : c.sound) << what;
        EXPECT_EQ(run.store->getInt("Music"), c.music == 0 ? 2 : c.music) << what;
        EXPECT_EQ(run.store->getInt("Vibration"), c.vibration == 0 ? 2 : c.vibration) << what;
        const char* toggles[] = {"Sound", "Music", "Vibration"};
        for (int i = 0; i < 3; ++i) {
            const std::string toggle = std::string(kSettings) + "/" + toggles[i];
            // The settings panel is closed here, so nothing in it is active in the hierarchy.
            // activeSelf reads the face's own flag, which is already set before the panel opens.
            EXPECT_EQ(run.at(toggle + "/Off")->activeSelf(), c.offFaces[i]) << what << toggle;
            EXPECT_TRUE(run.at(toggle + "/On")->activeSelf()) << what << toggle;
        }
        expectAudio(c.audio, what);
        // Only a stored 1 silences the music. In the row with sound off it is still heard, because
        // it ignores the listener's pause.
        EXPECT_EQ(menuMusic()->isHeard(), c.music != 1) << what;
    }
}

TEST(MainMenu, TogglesFlipOneSettingBetweenOnAndOff) {
    struct Case {
        const char* what;
        const char* key;
        int before, after;
        bool click, vibrates;
        AudioState audio;
    };
    // Feedback depends on the direction, so each setting needs both rows: sound clicks only when
    // turned on, music only when turned off, and vibration gives one buzz when turned on and no
    // click either way.
    const Case cases[] = {
        {"sound off", "Sound", 2, 1, false, false, {true, 1, true}},
        {"sound on", "Sound", 1, 2, true, false, {false, 1, true}},
        {"music off", "Music", 2, 1, true, false, {false, 0, false}},
        {"music on", "Music", 1, 2, false, false, {false, 1, true}},
        {"vibration off", "Vibration", 2, 1, false, false, {false, 1, true}},
        {"vibration on", "Vibration", 1, 2, false, true, {false, 1, true}},
    };
    for (const Case& c : cases) {
        // Everything starts on and a single key gets its value from the row, so a toggle that
        // disturbs the wrong audio setting shows up in the expected audio state.
        FrontEndRun::Prefs prefs{{"Policy", 1}, {"Sound", 2}, {"Music", 2}, {"Vibration", 2}};
        prefs[c.key] = c.before;
        FrontEndRun run(prefs);
        run.frames(1);
        ASSERT_TRUE(run.click("/Canvas/MainButtons/SettingsButton"));
        ASSERT_TRUE(run.active(kSettings));
        // Cleared only once the settings are open, so that a sound made by opening them isn't
        // counted as the toggle's.
        run.trace.clear();
        // The off face lies over the on face: the pointer hits whichever is shown on top.
        const std::string toggle = std::string(kSettings) + "/" + c.key;
        const bool offShown = run.active(toggle + "/Off");
        EXPECT_EQ(offShown, c.before == 1) << c.what;
        ASSERT_TRUE(run.click(toggle + (offShown ? "/Off" : "/On"))) << c.what;
        EXPECT_EQ(run.store->getInt(c.key), c.after) << c.what;
        EXPECT_EQ(run.active(toggle + "/Off"), c.after == 1) << c.what;
        EXPECT_TRUE(run.active(toggle + "/On")) << c.what;
        EXPECT_EQ(run.soundsFrom(kClick), c.click ? 1 : 0) << c.what;
        EXPECT_EQ(run.count("vibration"), c.vibrates ? 1 : 0) << c.what;
        expectAudio(c.audio, c.what);
        EXPECT_TRUE(menuMusic()->isPlaying()) << c.what;  // silenced, never stopped
    }

    FrontEndRun run({{"Policy", 1}});
    run.frames(1);
    run.trace.clear();
    // Called directly with a number that no setting answers to: it must neither write nor make a
    // sound.
    run.component<MenuButtons>("/Menu")->changeSettings(3);
    EXPECT_EQ(run.count("store_write"), 0);
    EXPECT_EQ(run.count("sound_played"), 0);
}

// On the desktop the rate button opens the game's web page; "Rate" is stored only when the
// link opener reports success (xdg-open exits with 4 when nothing takes the link).
TEST(MainMenu, RateOpensTheGamesPageAndStoresTheFlagOnlyWhenItOpened) {
    for (int status : {0, 4}) {
        FrontEndRun run({{"Policy", 1}});
        run.openerStatus = status;
        run.frames(1);
        run.trace.clear();
        ASSERT_TRUE(run.click("/Canvas/MainButtons/RateButton"));
        EXPECT_EQ(run.designIds(), std::vector<std::string>{"MainMenu:RateUs:1"});
        EXPECT_EQ(run.opened, std::vector<std::string>{"https://timberpaw.example/"});
        EXPECT_EQ(run.soundsFrom(kClick), 1);
        // The report, the link and the click are checked straight after the press. The outcome of
        // the link gets one more frame before Rate and the trace are read.
        run.frames(1);
        EXPECT_EQ(run.store->getInt("Rate"), status == 0 ? 1 : 0) << status;
        EXPECT_EQ(run.count("url_opened"), status == 0 ? 1 : 0) << status;
        EXPECT_EQ(run.count("url_open_failed"), status == 0 ? 0 : 1) << status;
    }
}

TEST(MainMenu, PrivacyButtonShowsThePanelAndItsLinkOpensTheShippedPage) {
    FrontEndRun run({{"Policy", 1}});
    run.frames(1);
    ASSERT_FALSE(run.active(kPrivacy));
    ASSERT_TRUE(run.click("/Canvas/MainButtons/PrivacyButton"));
    EXPECT_TRUE(run.active(kPrivacy));
    ASSERT_TRUE(run.click("/Canvas/PrivacyPanel/LinkButton"));
    run.frames(1);
    // canonical makes the path absolute and resolves links, so it can be compared as text. It
    // throws when the page doesn't exist, so a missing page fails the test too.
    const auto page = std::filesystem::canonical(run.content / "privacy" / "privacy-policy.html");
    ASSERT_EQ(run.opened.size(), 1u);
    EXPECT_EQ(run.opened[0], "file://" + page.generic_string());
    EXPECT_EQ(run.count("url_opened"), 1);

    // Accepting again repeats the acceptance and reports it again.
    run.trace.clear();
    ASSERT_TRUE(run.click("/Canvas/PrivacyPanel/AcceptButton"));
    EXPECT_EQ(run.designIds(), std::vector<std::string>{"MainMenu:PrivacyAccepted:1"});

    // A setting that names another file opens nothing.
    run.component<MenuButtons>("/Menu")->privacyPolicyUrl = "scenes/main_menu.json";
    run.component<MenuButtons>("/Menu")->VisitWeb();
    EXPECT_EQ(run.opened.size(), 1u);
}

TEST(MainMenu, BackKeyOpensTheExitConfirmationOnlyOverTheMenu) {
    struct Case {
        const char* what;
        const char* openFirst;  // a button clicked before the back key, or nullptr
        bool exitOpens;
    };
    for (Case c : {Case{"menu", nullptr, true},
                   Case{"settings", "/Canvas/MainButtons/SettingsButton", false},
                   Case{"privacy", "/Canvas/MainButtons/PrivacyButton", false}}) {
        FrontEndRun run({{"Policy", 1}});
        run.frames(1);
        if (c.openFirst != nullptr) {
            ASSERT_TRUE(run.click(c.openFirst));
        }
        run.pressBack();
        EXPECT_EQ(run.active(kExit), c.exitOpens) << c.what;
    }

    FrontEndRun run({{"Policy", 1}});
    run.frames(1);
    run.pressBack();
    // A second press with the confirmation already up must leave it open: the back key doesn't
    // toggle the panel.
    run.pressBack();
    EXPECT_TRUE(run.active(kExit));
    ASSERT_TRUE(run.click("/Canvas/ExitPanel/NoButton"));
    EXPECT_FALSE(run.active(kExit));
    run.pressBack();
    run.trace.clear();
    ASSERT_TRUE(run.click("/Canvas/ExitPanel/YesButton"));
    EXPECT_TRUE(run.device.quitRequested());
    // The app ends the run; every live component hears of it.
    run.world->quit();
    // A single entry shows that pressing Yes and then ending the world don't both report the quit.
    EXPECT_EQ(run.designIds(), std::vector<std::string>{"MainMenu:QuitGame:1"});
}

TEST(MainMenu, QuittingFromThePrivacyPanelIsHandedOnUnstored) {
    FrontEndRun run;
    run.frames(1);
    run.world->quit();
    const auto events = run.trace.named("analytics");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text("id"), "MainMenu:QuitGame:1");
    // The event shows in the trace even without consent, so the flag is what matters: nothing may
    // be kept while Policy isn't 1.
    EXPECT_FALSE(std::get<bool>(*events[0].field("stored")));
}

TEST(MainMenu, NotNowStartsNothingWritesNothingAndAsksAgain) {
    FrontEndRun run;
    run.seconds(0.5);
    ASSERT_TRUE(run.active(kPrivacy));
    EXPECT_TRUE(run.click("/Canvas/PrivacyPanel/NotNowButton"));
    EXPECT_FALSE(run.active(kPrivacy));
    // hasKey rather than getInt, because a stored 0 and a missing key both read as 0, and
    // declining must not write even that.
    EXPECT_FALSE(run.store->hasKey("Policy"));
    EXPECT_EQ(run.soundsFrom(kClick), 1);
    // Long enough to catch a service whose start was merely put off until the panel closed.
    run.seconds(2);
    EXPECT_TRUE(run.analyticsKinds().empty());
    EXPECT_EQ(run.count("ad_request"), 0);
    EXPECT_FALSE(MobAdsNetwork::live()->initialized);
    // The rest of the menu works: the settings open over a menu without the notice.
    EXPECT_TRUE(run.click("/Canvas/MainButtons/SettingsButton"));
    EXPECT_TRUE(run.active(kSettings));
    EXPECT_TRUE(run.active("/Canvas/SettingsPanel/Consent/Off"));

    run.restart();
    run.frames(1);
    // With nothing stored, a launch after a refusal looks the same as a first run, so the notice
    // comes back.
    EXPECT_TRUE(run.active(kPrivacy));
}

TEST(MainMenu, ConsentSwitchWithdrawsAtOnceAndGivesAgain) {
    constexpr const char* kOn = "/Canvas/SettingsPanel/Consent/On";
    constexpr const char* kOff = "/Canvas/SettingsPanel/Consent/Off";
    FrontEndRun run({{"Policy", 1}});
    run.seconds(1);
    // Ads have to be running first, or the silence checked after the withdrawal would prove
    // nothing.
    ASSERT_GT(run.count("ad_request"), 0);
    EXPECT_TRUE(run.click("/Canvas/MainButtons/SettingsButton"));
    EXPECT_TRUE(run.active(kOn));
    EXPECT_FALSE(run.active(kOff));

    run.trace.clear();
    EXPECT_TRUE(run.click(kOn));
    EXPECT_EQ(run.store->getInt("Policy"), 0);
    // The withdrawal is saved at once, just like the consent, and doesn't wait for the game to
    // close.
    EXPECT_EQ(run.count("store_saved"), 1);
    EXPECT_EQ(run.analyticsKinds(), std::vector<std::string>{"stop"});
    EXPECT_TRUE(run.active(kOff));
    // A video asked for now fails at once, and nothing is loaded any more.
    int failed = 0;
    MobAdsNetwork::live()->ShowRewardedAd([] {}, [&failed] { ++failed; });
    // No frame has run since the call, so the failure callback must have been called before
    // ShowRewardedAd returned.
    EXPECT_EQ(failed, 1);
    MobAdsNetwork::live()->ShowInterstitial();
    MobAdsNetwork::live()->ShowBanner();
    run.seconds(3);
    EXPECT_EQ(run.count("ad_request"), 0);
    // The stop event is still the only one, so none of the three ad calls reported anything to
    // analytics.
    EXPECT_EQ(run.count("analytics"), 1);

    // Given again from the same switch: as accepting the notice, ads load again.
    EXPECT_TRUE(run.click(kOff));
    EXPECT_EQ(run.store->getInt("Policy"), 1);
    EXPECT_FALSE(run.active(kOff));
    EXPECT_EQ(run.designIds(), std::vector<std::string>{"MainMenu:PrivacyAccepted:1"});
    run.seconds(1);
    // The trace hasn't been cleared since the withdrawal and held no request until then, so any
    // request counted here comes from the renewed consent.
    EXPECT_GT(run.count("ad_request"), 0);
}

TEST(MainMenu, ContinueStartsTheFirstLevelNotCompleted) {
    struct Case {
        const char* what;
        int levelsDone;
        int level;  // 0: nothing to continue, the button is greyed out
    };
    // Bit n - 1 stands for level n, and the lowest clear bit among the first ten is the level to
    // continue. 0b101 has bits 0 and 2 set, so bit 1 is free and gives level 2. 0x7ffffc01 has
    // only bit 0 set within the ten, which gives 2 again, as the higher bits don't count. A value
    // of 0 is a case of its own: nothing was completed, so there is nothing to continue.
    for (Case c :
         {Case{"fresh", 0, 0}, Case{"level 1 done", 0b1, 2}, Case{"levels 1 and 3 done", 0b101, 2},
          Case{"all but level 1", 0b1111111110, 1}, Case{"all ten", 0b1111111111, 0},
          Case{"stray high bits", 0x7ffffc01, 2}, Case{"every bit", -1, 0}}) {
        FrontEndRun run({{"Policy", 1}, {"LevelsDone", c.levelsDone}});
        run.frames(1);
        const char* kContinue = "/Canvas/MainButtons/ContinueButton";
        EXPECT_EQ(run.interactable(kContinue), c.level != 0) << c.what;
        EXPECT_EQ(run.click(kContinue), c.level != 0) << c.what;
        // Called directly, as a key binding would: nothing happens without a level.
        run.component<MenuButtons>("/Menu")->Continue();
        // launch() resets SelectedLevel to 0, so a 0 here means that neither the click nor the
        // direct call touched it.
        EXPECT_EQ(LevelSelection::SelectedLevel, c.level) << c.what;
        EXPECT_EQ(run.active("/Canvas/ContinueLoadScreen"), c.level != 0) << c.what;
        // Continue brings up a load screen of its own, so the menu's other one has to stay hidden.
        EXPECT_FALSE(run.active("/Canvas/LoadScreen")) << c.what;
    }
}

TEST(MainMenu, CompletedLevelsAreKeptOnceEach) {
    FrontEndRun run;
    // Only levels 1 to 10 have a bit. Level 11 would set bit 10, one of the stray bits that
    // continuing ignores, and 0 or -3 would have no bit at all.
    for (int level : {0, 11, -3})
        GamePrefs::setLevelCompleted(level);
    EXPECT_FALSE(run.store->hasKey("LevelsDone"));
    GamePrefs::setLevelCompleted(4);
    // Cleared after the first completion, so that only the repeated call is counted: a bit already
    // set must cause no further write.
    run.trace.clear();
    GamePrefs::setLevelCompleted(4);
    EXPECT_EQ(run.count("store_write"), 0);
    // Level 4 is bit 3, which makes the stored value 8.
    EXPECT_EQ(run.store->getInt("LevelsDone"), 0b1000);
    EXPECT_TRUE(GamePrefs::isLevelCompleted(4));
    EXPECT_FALSE(GamePrefs::isLevelCompleted(3));
    EXPECT_FALSE(GamePrefs::isLevelCompleted(11));
    // Completing level 4 alone doesn't move the player past it: level 1 is still the lowest one
    // open.
    EXPECT_EQ(GamePrefs::continueLevel(), 1);
}

TEST(MainMenu, QuitEndsTheGame) {
    FrontEndRun run({{"Policy", 1}});
    run.frames(1);
    EXPECT_FALSE(run.device.quitRequested());
    EXPECT_TRUE(run.click("/Canvas/MainButtons/QuitButton"));
    // This button asks the device to quit right away, without the confirmation that the back key
    // opens.
    EXPECT_TRUE(run.device.quitRequested());
}

}  // namespace
}  // namespace tp
