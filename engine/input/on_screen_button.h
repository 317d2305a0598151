// OnScreenButton: a named action button on the screen ("Attack", "Sprint"). Clicking it presses
// its button in the world's input state, so a pointer click, a tap and an input script's
// "button NAME" line reach the game the same way: through the current Joystick's wasPressed,
// for exactly one frame.
//
// Scene fields (registered type "OnScreenButton"):
//   buttonName  text, the button pressed
//
// click() does nothing and returns false while the component is not active and enabled, when
// buttonName is empty, or while the current joystick has the button switched off. A click
// during a frame presses the button for that frame; one between frames, for the next frame.
// Main thread only.
#pragma once

#include <string>

#include "engine/clickable.h"
#include "engine/component.h"

namespace tp {

template <class T>
class TypeBuilder;

class OnScreenButton : public Component, public Clickable {
  public:
    static void describe(TypeBuilder<OnScreenButton>& t);

    bool click() override;

    const std::string& buttonName() const { return buttonName_; }
    void setButtonName(std::string name) { buttonName_ = std::move(name); }

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    // Presses the clicks made since the last frame (a pre-frame hook of the world).
    void pressPending();

    std::string buttonName_;
    int pending_ = 0;
    int hook_ = 0;
};

}  // namespace tp
