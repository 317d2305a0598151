// PosixDevice: the desktop's device services.
//
// - Vibration becomes gamepad rumble once the input layer installs a rumble handler; every
//   vibrate() traces "vibration" with "device": "gamepad" when the handler rumbled a pad, else
//   "none" (no handler, or no pad to rumble).
// - Reachability comes from the network interfaces (see network_reachability.h): LocalNetwork or
//   None, never CarrierData. It can be forced, first by forceReachability(), then by the
//   environment variable TIMBERPAW_NETWORK = none | local | carrier, read once at construction
//   (an empty value counts as unset; any other value logs one warning and is ignored). A failing
//   interface query logs one warning per device and answers None.
// - openUrl() checks the link with UrlPolicy (url_policy.h) and hands accepted links to
//   `xdg-open` as its single argument, started with posix_spawnp, never through a shell. An
//   accepted and started link traces "url_opened" {"url"}; a refused one logs one warning naming
//   the reason and traces "url_refused" {"url", "reason"}; a link that could not be started logs
//   one warning and traces "url_open_failed" {"url", "error"}. Traced and logged links are cut to
//   kMaxUrlLength bytes; logged ones show control characters as '?'.
// - The screen's never-sleep flag is remembered for the window layer; nothing is traced.
// - quit() raises a flag the app reads; debugLog() writes one info line to the game's log.
//
// Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/posix_device/child_processes.h"
#include "backends/posix_device/url_policy.h"
#include "platform/device.h"

namespace tp {

class PosixDevice : public Device {
  public:
    // Rumbles the current gamepad; true when a pad took it.
    using RumbleHandler = std::function<bool()>;
    // Starts argv (argv[0] is the program); true when it started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    // `fileRoots`: the game's own folders that file links may point into (for example the content
    // folder). Reads TIMBERPAW_NETWORK.
    explicit PosixDevice(const std::vector<std::filesystem::path>& fileRoots = {});

    void vibrate() override;
    // Replaces the rumble handler; an empty function removes it.
    void setRumbleHandler(RumbleHandler handler) { rumble_ = std::move(handler); }

    void setScreenNeverSleeps(bool neverSleeps) override { neverSleeps_ = neverSleeps; }
    bool screenNeverSleeps() const { return neverSleeps_; }

    Reachability internetReachability() const override;
    // A forced value wins over TIMBERPAW_NETWORK and the interfaces; nullopt lifts it.
    void forceReachability(std::optional<Reachability> reachability) { forced_ = reachability; }

    bool openUrl(std::string_view url) override;
    // Replaces the real start of xdg-open (tests, headless runs); an empty function restores it.
    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    const UrlPolicy& urlPolicy() const { return policy_; }

    void quit() override { quitRequested_ = true; }
    bool quitRequested() const override { return quitRequested_; }
    void debugLog(std::string_view text) override;

  private:
    bool launch(const std::vector<std::string>& argv, std::string& error);

    UrlPolicy policy_;
    ChildProcesses children_;
    Launcher launcher_;
    RumbleHandler rumble_;
    std::optional<Reachability> forced_;
    std::optional<Reachability> fromEnvironment_;
    mutable bool probeFailureLogged_ = false;
    bool neverSleeps_ = false;
    bool quitRequested_ = false;
};

}  // namespace tp
