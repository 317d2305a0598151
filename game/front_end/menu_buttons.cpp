/*
 * Runs the main menu from the values kept in GamePrefs. start() looks at consent first, either
 * starting analytics and ads or showing the privacy notice, then sets up Continue and applies the
 * sound, music and vibration settings. After that the toggle handlers change a stored value
 * together with its button face and its live effect, so that store, screen and device agree. Play
 * and Continue both leave through a loading panel; Continue first hands its level over in
 * LevelSelection::SelectedLevel.
 */
#include "game/front_end/menu_buttons.h"

#include "engine/audio_listener.h"
#include "engine/device_services.h"
#include "engine/log.h"
#include "engine/type_builder.h"
#include "engine/ui/button.h"
#include "engine/world.h"
#include "game/ads/mob_ads_network.h"
#include "game/ads/native_ad.h"
#include "game/analytics/analytics.h"
#include "game/front_end/bgm_loop.h"
#include "game/front_end/level_selection.h"
#include "game/front_end/privacy_page.h"
#include "game/front_end/screen_actions.h"
#include "game/saved_state/game_prefs.h"

namespace {

// In the store 0 means never set, so "off" needs a value of its own. If off were stored as 0,
// SetSettings() would turn the setting on again at the next start.
constexpr int kOn = 2;
constexpr int kOff = 1;

// An empty reference is skipped, so a scene that lacks a panel or a toggle face still gets the
// rest of the handler's work.
void setActive(const tp::ObjectRef& ref, bool active) {
    if (tp::SceneObject* o = ref.get()) o->setActive(active);
}

// An empty reference counts as not active, so a missing panel cannot block the back key in
// update().
bool activeInHierarchy(const tp::ObjectRef& ref) {
    const tp::SceneObject* o = ref.get();
    return o != nullptr && o->activeInHierarchy();
}

}  // namespace

void MenuButtons::describe(tp::TypeBuilder<MenuButtons>& t) {
    t.field("PrivPolicy", &MenuButtons::PrivPolicy)
        .field("SettingsPanel", &MenuButtons::SettingsPanel)
        .field("ExitPanel", &MenuButtons::ExitPanel)
        .field("loadScreen", &MenuButtons::loadScreen)
        .field("ContinueBtn", &MenuButtons::ContinueBtn)
        .field("continueLoadScreen", &MenuButtons::continueLoadScreen)
        .field("ConsentOnBtn", &MenuButtons::ConsentOnBtn)
        .field("ConsentOffBtn", &MenuButtons::ConsentOffBtn)
        .field("MusicOnBtn", &MenuButtons::MusicOnBtn)
        .field("MusicOffBtn", &MenuButtons::MusicOffBtn)
        .field("SoundOnBtn", &MenuButtons::SoundOnBtn)
        .field("SoundOffBtn", &MenuButtons::SoundOffBtn)
        .field("VibOnBtn", &MenuButtons::VibOnBtn)
        .field("VibOffBtn", &MenuButtons::VibOffBtn)
        .field("NormalSounds", &MenuButtons::NormalSounds)
        .field("playBtn", &MenuButtons::playBtn)
        .field("privacyPolicyUrl", &MenuButtons::privacyPolicyUrl)
        .method("Play", &MenuButtons::Play)
        .method("Continue", &MenuButtons::Continue)
        .method("PrivDeclined", &MenuButtons::PrivDeclined)
        .method("changeConsent", &MenuButtons::changeConsent)
        .method("showSettings", &MenuButtons::showSettings)
        .method("closeSettings", &MenuButtons::closeSettings)
        .method("changeSettings", &MenuButtons::changeSettings)
        .method("privClicked", &MenuButtons::privClicked)
        .method("PrivAccepted", &MenuButtons::PrivAccepted)
        .method("VisitWeb", &MenuButtons::VisitWeb)
        .method("Rate", &MenuButtons::Rate)
        .method("dontExit", &MenuButtons::dontExit)
        .method("Exit", &MenuButtons::Exit)
        .method("SetSettings", &MenuButtons::SetSettings);
}

void MenuButtons::start() {
    tp::device().setScreenNeverSleeps(true);
    // Only an explicit acceptance counts: a damaged or foreign value in the store must not
    // start analytics or advertising behind the player's back.
    if (GamePrefs::GetPolicy() == 1)
        startServices();
    else
        setActive(PrivPolicy, true);
    showConsentFaces();
    // Without progress, or with every level done, there is nothing to continue: the button
    // stays in its place, greyed and skipped by keyboard focus, so the menu keeps its layout.
    if (tp::SceneObject* o = ContinueBtn.get())
        if (auto* press = o->getComponent<tp::Button>())
            press->setInteractable(GamePrefs::continueLevel() != 0);
    SetSettings();
    NativeAd::setCanvasEnabled(false);
}

void MenuButtons::update() {
    // While the notice or the settings panel is showing, the back key does nothing here. With the
    // exit panel already open, another press only activates it again; closing it is left to
    // dontExit().
    if (activeInHierarchy(PrivPolicy) || activeInHierarchy(SettingsPanel)) return;
    if (world().input().backPressed) setActive(ExitPanel, true);
}

void MenuButtons::onApplicationQuit() {
    Analytics::LogEvent("MainMenu", "QuitGame", 1);
}

// Called by start() when "Policy" already reads 1. PrivAccepted() carries out the same steps
// itself, with its own event logged in between, so a change to the start-up sequence has to be
// made in both places.
void MenuButtons::startServices() {
    Analytics::initialize(1);
    if (MobAdsNetwork* ads = MobAdsNetwork::live()) ads->InitializeAds();
    startRoutine(hideBannerSoon());
}

tp::Routine MenuButtons::hideBannerSoon() {
    co_await tp::waitScaled(0.5);
    // The service is looked up again: it may have gone while the routine waited.
    hideBannerIfLive();
}

void MenuButtons::click() {
    playIfPresent(NormalSounds);
}

void MenuButtons::Play() {
    playIfPresent(playBtn);
    startLoadingPanel(world(), loadScreen);
}

void MenuButtons::Continue() {
    // Read again at the press: the button may be pressed by a script or key while hidden.
    const int level = GamePrefs::continueLevel();
    if (level == 0) return;
    // Set before the panel starts, because the gameplay scene takes its level from this class-wide
    // value.
    LevelSelection::SelectedLevel = level;
    playIfPresent(playBtn);
    startLoadingPanel(world(), continueLoadScreen);
}

void MenuButtons::showConsentFaces() {
    // The off face covers the on face unless "Policy" is exactly 1, the same test as in start(): a
    // stored 0 or 7 both show as off.
    setActive(ConsentOffBtn, GamePrefs::GetPolicy() != 1);
    setActive(ConsentOnBtn, true);
}

void MenuButtons::showSettings() {
    click();
    setActive(SettingsPanel, true);
}

void MenuButtons::closeSettings() {
    click();
    setActive(SettingsPanel, false);
}

// Each of the three blocks treats 0 as a first run: it writes 2 and leaves the faces alone, so a
// second call takes the "on" branch. For other values the off face is hidden first and the
// matching face is then shown. A stored sound value of 1, for example, ends with the off face
// visible and the listener paused.
void MenuButtons::SetSettings() {
    BGMLoop* music = BGMLoop::live();

    const int musicSetting = GamePrefs::GetMusic();
    if (musicSetting == 0) {
        // First run: the music plays and the faces stay as the scene shows them.
        if (music != nullptr) music->musicOn();
        GamePrefs::SetMusic(kOn);
    } else {
        setActive(MusicOffBtn, false);
        if (musicSetting == kOn) {
            if (music != nullptr) music->musicOn();
            setActive(MusicOnBtn, true);
        } else {
            if (music != nullptr) music->musicOff();
            setActive(MusicOffBtn, true);
        }
    }

    const int soundSetting = GamePrefs::GetSound();
    if (soundSetting == 0) {
        // Only the store changes here; the listener's pause state stays as it was.
        GamePrefs::SetSound(kOn);
    } else {
        setActive(SoundOffBtn, false);
        if (soundSetting == kOn) {
            setActive(SoundOnBtn, true);
            tp::AudioListener::setPaused(false);
        } else {
            setActive(SoundOffBtn, true);
            tp::AudioListener::setPaused(true);
        }
    }

    const int vibrationSetting = GamePrefs::GetVibration();
    if (vibrationSetting == 0) {
        GamePrefs::SetVibration(kOn);
    } else {
        setActive(VibOffBtn, false);
        setActive(vibrationSetting == kOn ? VibOnBtn : VibOffBtn, true);
    }
}

// Each case hides the off face first, so the branch that switches on only has to show the on face,
// while the branch that switches off brings the off face back. Sound at 2, for example, goes to 1
// with the listener paused; the next press finds 1, takes the else branch and stores 2 again.
void MenuButtons::changeSettings(int settingsButton) {
    switch (settingsButton) {
        case 0:
            setActive(SoundOffBtn, false);
            if (GamePrefs::GetSound() == kOn) {
                setActive(SoundOffBtn, true);
                GamePrefs::SetSound(kOff);
                tp::AudioListener::setPaused(true);
            } else {
                click();
                setActive(SoundOnBtn, true);
                GamePrefs::SetSound(kOn);
                tp::AudioListener::setPaused(false);
            }
            break;
        case 1:
            setActive(MusicOffBtn, false);
            if (GamePrefs::GetMusic() == kOn) {
                click();
                setActive(MusicOffBtn, true);
                GamePrefs::SetMusic(kOff);
                if (BGMLoop* music = BGMLoop::live()) music->musicOff();
            } else {
                // Stored before the call below: musicOn() is meant for a setting of 2 or 0, and
                // until this line the store may still hold 1.
                GamePrefs::SetMusic(kOn);
                if (BGMLoop* music = BGMLoop::live()) music->musicOn();
                setActive(MusicOnBtn, true);
            }
            break;
        case 2:
            setActive(VibOffBtn, false);
            if (GamePrefs::GetVibration() == kOn) {
                setActive(VibOffBtn, true);
                GamePrefs::SetVibration(kOff);
            } else {
                // The device is called directly, because the stored value does not read 2 until
                // the end of this branch.
                tp::device().vibrate();
                setActive(VibOnBtn, true);
                GamePrefs::SetVibration(kOn);
            }
            break;
        default:
            break;
    }
}

// Opens the notice again without touching the stored consent.
void MenuButtons::privClicked() {
    click();
    setActive(PrivPolicy, true);
}

void MenuButtons::PrivAccepted() {
    click();
    GamePrefs::SetPolicy(1);
    // Consent is the one value saved at once: it must survive even a crash right after.
    GamePrefs::store().save();
    setActive(PrivPolicy, false);
    // Started only after the save, so an interruption in between leaves consent recorded but the
    // services idle; the next start() then finds 1 and starts them.
    Analytics::initialize(1);
    Analytics::LogEvent("MainMenu", "PrivacyAccepted", 1);
    if (MobAdsNetwork* ads = MobAdsNetwork::live()) ads->InitializeAds();
    startRoutine(hideBannerSoon());
    showConsentFaces();
}

// Leaves "Policy" as it is. If the notice was reopened with privClicked() after an earlier
// acceptance, that consent stays in force; withdrawing it takes changeConsent().
void MenuButtons::PrivDeclined() {
    click();
    setActive(PrivPolicy, false);
}

void MenuButtons::changeConsent() {
    if (GamePrefs::GetPolicy() != 1) {
        // PrivAccepted() plays the click, closes the notice and refreshes the faces itself, so
        // this path returns before the click below and the sound is not started twice.
        PrivAccepted();
        return;
    }
    click();
    GamePrefs::SetPolicy(0);
    // Saved at once like the acceptance: a withdrawal must hold even after a crash.
    GamePrefs::store().save();
    Analytics::stop();
    if (MobAdsNetwork* ads = MobAdsNetwork::live()) ads->WithdrawConsent();
    // Reads the store, so it has to follow SetPolicy(0); any earlier, the off face would stay
    // hidden.
    showConsentFaces();
}

void MenuButtons::VisitWeb() {
    click();
    // The link is worked out again at each press. A setting such as an "http:" address is refused:
    // nothing opens, and the reason is logged only the first time.
    auto link = privacyPageLink(privacyPolicyUrl, gameContentFolder());
    if (!link) {
        if (!linkRefusalLogged_) tp::logWarning("main menu: " + link.error().message);
        linkRefusalLogged_ = true;
        return;
    }
    tp::device().openUrl(link.value());
}

// The callback captures nothing, so it does not depend on this menu still existing when the page
// has opened.
void MenuButtons::Rate() {
    click();
    // The flag is stored only once the page has opened: a link that went nowhere leaves the
    // rate prompt to come back.
    if (MobAdsNetwork* ads = MobAdsNetwork::live()) ads->RateUs([] { GamePrefs::SetRateUs(1); });
    // Logged whether or not a page opened or an ad service was there, so the event counts presses,
    // not ratings.
    Analytics::LogEvent("MainMenu", "RateUs", 1);
}

void MenuButtons::dontExit() {
    click();
    setActive(ExitPanel, false);
}

void MenuButtons::Exit() {
    click();
    tp::device().quit();
}
