// The wolf-selection screen: the four wolves stand in the scene and the screen's camera glides
// from one to the next on the arrow buttons, at 15 units per scaled second. The wolf in view is
// stored as the chosen wolf ("Player") at every arrow step and at the play press; play goes on
// through the loading panel to the level selection, back returns to the main menu.
#pragma once

#include <vector>

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Button;
}

class wolfSelection : public tp::Component {
  public:
    // Camera speed in units per scaled second.
    static constexpr float kGlideSpeed = 15;
    // The saved wolf index stays within 0 to 3 whatever the scene lists.
    static constexpr int kMaxWolves = 4;

    // The screen camera's object: only its position changes, never its rotation.
    tp::ObjectRef cam;
    // One viewing position per wolf, in wolf-index order (0 to 3).
    std::vector<tp::ObjectRef> camPos;
    // Index of the wolf in view; 0 at every entry to the screen.
    int count = 0;
    // Where the camera is going: the position of camPos[count] as of the last change of count.
    tp::Vec3 camtarget{0, 0, 0};
    // The arrows are disabled while the camera moves; the play button is made interactable for
    // a playable wolf.
    tp::ComponentRef<tp::Button> rightBtn;
    tp::ComponentRef<tp::Button> leftBtn;
    tp::ComponentRef<tp::Button> playBtn;
    // The loading panel whose target is the level selection.
    tp::ObjectRef loadScreen;
    // Click of the play and back buttons, and the sound of the arrows.
    tp::ComponentRef<tp::AudioSource> normalBtnSound;
    tp::ComponentRef<tp::AudioSource> arrowBtnSound;

    static void describe(tp::TypeBuilder<wolfSelection>& t);

    void rightArrow();
    void leftArrow();
    // Stores the wolf in view, reports it and starts the loading panel (time scale 1 first).
    void play();
    // Plays the click and 0.2 scaled seconds later loads the main menu directly.
    void backBtn();
    // Makes the play button interactable for wolf 0, and for wolves 1 to 3 when their playable
    // flag reads 1; any other c changes nothing.
    void manageLock(int c);

  protected:
    void start() override;
    void update() override;

  private:
    // Moves the view to wolf `index`: stores it, retargets the camera, locks the arrows.
    void showWolf(int index);
    // camPos[index]'s position, or the camera's own when that entry is missing.
    tp::Vec3 viewingPosition(int index);
    // How many wolves can be shown: the viewing positions, at most the four saved indices.
    int wolfCount() const;
    void setArrowsInteractable(bool interactable);
    tp::Routine hideBannerSoon();
    tp::Routine backSoon();

    bool missingPositionLogged_ = false;
    bool gliding_ = false;  // between a new wolf's choice and the camera's arrival
};
