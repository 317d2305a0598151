// The main menu: asks once for privacy consent and, only once it is given, starts analytics and
// the ad service; applies the sound, music and vibration settings and writes their first-run
// defaults; runs the settings panel with its three toggles, the rate link, the privacy page,
// the exit confirmation (also opened by the device back key) and the play button, which leads
// through a loading panel to the wolf selection, Continue, which starts the first level not yet
// completed, and Quit.
//
// Consent counts as given only when "Policy" reads exactly 1; any other value shows the privacy
// panel and starts nothing. The panel can be put off ("Not now", nothing stored) and consent
// given or withdrawn later in the settings panel; a withdrawal writes "Policy" 0. Every button
// handler is bound in the scene data. The music object, the ad service and the native-ad canvas are
// reached through their class-wide references and tested for liveness at each use; a missing one
// skips its step.
#pragma once

#include <string>

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

class MenuButtons : public tp::Component {
  public:
    // Panels of the menu.
    tp::ObjectRef PrivPolicy;
    tp::ObjectRef SettingsPanel;
    tp::ObjectRef ExitPanel;
    // The loading panel whose target is the wolf selection.
    tp::ObjectRef loadScreen;
    // The Continue button, pressable only while some but not all levels are completed, and the
    // loading panel it starts, whose target is the gameplay scene.
    tp::ObjectRef ContinueBtn;
    tp::ObjectRef continueLoadScreen;
    // The two faces of the settings panel's consent toggle, laid out like the others.
    tp::ObjectRef ConsentOnBtn;
    tp::ObjectRef ConsentOffBtn;
    // The two faces of each toggle; the off face lies over the on face, so showing or hiding it
    // switches the toggle, and the on face is shown but never hidden.
    tp::ObjectRef MusicOnBtn;
    tp::ObjectRef MusicOffBtn;
    tp::ObjectRef SoundOnBtn;
    tp::ObjectRef SoundOffBtn;
    tp::ObjectRef VibOnBtn;
    tp::ObjectRef VibOffBtn;
    // The menu's click and the play button's sound.
    tp::ComponentRef<tp::AudioSource> NormalSounds;
    tp::ComponentRef<tp::AudioSource> playBtn;
    // What the privacy link opens: an "https://" address or "privacy/privacy-policy.html", the
    // page shipped in the content folder (see game/front_end/privacy_page.h).
    std::string privacyPolicyUrl;

    static void describe(tp::TypeBuilder<MenuButtons>& t);

    void Play();
    // Plays the first level not yet completed with the saved wolf, straight from the menu.
    // Nothing happens when there is no such level (the button is greyed out then).
    void Continue();
    void showSettings();
    void closeSettings();
    // 0 sound, 1 music, 2 vibration: flips that setting between 2 (on) and 1 (off); any value
    // other than 2 counts as off. Other numbers change nothing.
    void changeSettings(int settingsButton);
    void privClicked();
    void PrivAccepted();
    // "Not now" on the privacy notice: the notice closes and nothing is written, so analytics
    // and ads stay off and the notice is shown again at the next start.
    void PrivDeclined();
    // The settings panel's consent toggle: gives consent (as accepting the notice does) or
    // withdraws it, which stores "Policy" 0 at once and stops analytics and ad requests.
    void changeConsent();
    void VisitWeb();
    void Rate();
    void dontExit();
    void Exit();
    // Applies the stored settings to the toggles, the listener pause and the music, writing 2
    // for every setting still 0.
    void SetSettings();

  protected:
    void start() override;
    void update() override;
    void onApplicationQuit() override;

  private:
    // Starts analytics and the ad service, and hides the banner half a second later.
    void startServices();
    tp::Routine hideBannerSoon();
    void click();
    void showConsentFaces();

    bool linkRefusalLogged_ = false;
};
