// Device services: vibration, the screen's sleep timeout, internet reachability, opening links,
// quitting and the device's own debug log. The desktop backend maps vibration to gamepad rumble;
// headless runs trace it.
#pragma once

#include <functional>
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
    // How a link ended, reported once: true when the desktop's handler took it (its opener
    // exited with status 0), false when the link was refused, the opener could not be started
    // or it reported a failure.
    using UrlOutcome = std::function<void(bool opened)>;
    // Opens a link in the desktop's handler; false when refused or not started (logged).
    // `outcome`, when given, runs exactly once on the main thread: inside this call when the link
    // is refused or its opener cannot be started, otherwise from a later poll() once the opener
    // has finished. A device destroyed first drops it.
    virtual bool openUrl(std::string_view url, UrlOutcome outcome = {}) = 0;
    // Delivers the outcomes of openers that have finished. The app calls it once a frame
    // (attachDevice in engine/device_services.h).
    virtual void poll() {}
    // True on a device whose store app handles "market:" links (phones); a desktop has none, so
    // the game sends the player to its web page instead.
    virtual bool hasAppStore() const { return false; }
    // Asks the app to close; the app reads quitRequested() once per frame and ends the run.
    // Calling it again changes nothing.
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;
    // One line for the developer's console, written to the game's log at info level.
    virtual void debugLog(std::string_view text) = 0;
};

}  // namespace tp
