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
// - openUrl() checks the link with UrlPolicy (url_policy.h) and hands accepted links to the
//   opener program (`xdg-open` unless setOpener() names another) as its single argument, started
//   with posix_spawnp, never through a shell. The link counts as opened only when the opener
//   exits with status 0: poll() collects finished openers and then traces "url_opened" {"url"}
//   and reports true to the caller's outcome. A refused link logs one warning naming the reason
//   and traces "url_refused" {"url", "reason"}; an opener that cannot be started, or that exits
//   with another status, logs one warning and traces "url_open_failed" {"url", "error"}. Traced
//   and logged links are cut to kMaxUrlLength bytes; logged ones show control characters as '?'.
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
    // Stands in for starting argv (argv[0] is the program): the exit status of an opener that
    // finished at once, or nullopt when it could not be started. The status reaches the caller
    // at the next poll(), as a real opener's does.
    using Launcher = std::function<std::optional<int>(const std::vector<std::string>& argv)>;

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

    bool openUrl(std::string_view url, UrlOutcome outcome = {}) override;
    void poll() override;
    // The program that opens links, looked up on PATH; "xdg-open" by default.
    void setOpener(std::string program) { opener_ = std::move(program); }
    // Replaces the real start of the opener (tests, headless runs); an empty function restores
    // it.
    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    const UrlPolicy& urlPolicy() const { return policy_; }

    void quit() override { quitRequested_ = true; }
    bool quitRequested() const override { return quitRequested_; }
    void debugLog(std::string_view text) override;

  private:
    // A started opener whose exit status has not been read yet; pid 0 for a launcher's answer.
    struct PendingOpen {
        pid_t pid = 0;
        int status = 0;
        std::string url;
        UrlOutcome outcome;
    };

    void finish(const PendingOpen& open);

    UrlPolicy policy_;
    ChildProcesses children_;
    std::string opener_ = "xdg-open";
    std::vector<PendingOpen> pending_;
    Launcher launcher_;
    RumbleHandler rumble_;
    std::optional<Reachability> forced_;
    std::optional<Reachability> fromEnvironment_;
    mutable bool probeFailureLogged_ = false;
    bool neverSleeps_ = false;
    bool quitRequested_ = false;
};

}  // namespace tp
