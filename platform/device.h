// Device services: vibration, the screen's sleep timeout, internet reachability, opening links,
// quitting and the device's own debug log. The desktop backend maps vibration to gamepad rumble;
// headless runs trace it.
#pragma once

#include <string_view>

namespace tp {

enum class Reachability { None, CarrierData, LocalNetwork };

class Device {
  public:
    virtual ~Device() = default;
    // One short vibration (phones) or rumble (gamepads).
    virtual void vibrate() = 0;
    // True keeps the screen from dimming while the game runs.
    virtual void setScreenNeverSleeps(bool neverSleeps) = 0;
    virtual Reachability internetReachability() const = 0;
    // Opens a link in the desktop's handler; false when refused or failed (logged).
    virtual bool openUrl(std::string_view url) = 0;
    // Asks the app to close; the app reads quitRequested() once per frame and ends the run.
    // Calling it again changes nothing.
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;
    // One line for the developer's console, written to the game's log at info level.
    virtual void debugLog(std::string_view text) = 0;
};

}  // namespace tp
