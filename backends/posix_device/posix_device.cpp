#include "backends/posix_device/posix_device.h"

#include <cstdlib>
#include <utility>

#include "backends/posix_device/network_reachability.h"
#include "engine/log.h"
#include "engine/printable_text.h"
#include "engine/trace.h"

namespace tp {
namespace {

constexpr const char* kNetworkVariable = "TIMBERPAW_NETWORK";
constexpr std::size_t kLoggedUrlLength = 200;

// A link as it goes into the trace: cut so a huge link cannot swamp the trace file. The trace
// escapes anything JSON needs escaped.
std::string tracedUrl(std::string_view url) {
    return std::string(url.substr(0, kMaxUrlLength));
}

// A link or value as it goes into a log line: shorter still, and with control characters
// escaped, so a hostile link cannot send escape sequences to the player's terminal.
std::string loggedText(std::string_view text) {
    return printable(text.substr(0, kLoggedUrlLength)) +
           (text.size() > kLoggedUrlLength ? "..." : "");
}

// The forced reachability from the environment, if any. Unknown values are reported once, here,
// and otherwise ignored so a typo never breaks the game.
std::optional<Reachability> reachabilityFromEnvironment() {
    const char* value = std::getenv(kNetworkVariable);
    if (value == nullptr) return std::nullopt;
    const std::string_view name = value;
    if (name.empty()) return std::nullopt;
    if (name == "none") return Reachability::None;
    if (name == "local") return Reachability::LocalNetwork;
    if (name == "carrier") return Reachability::CarrierData;
    logWarning(std::string("device: ") + kNetworkVariable + "=" + loggedText(name) +
               " is not none, local or carrier; ignored");
    return std::nullopt;
}

}  // namespace

PosixDevice::PosixDevice(const std::vector<std::filesystem::path>& fileRoots)
    : policy_(fileRoots), fromEnvironment_(reachabilityFromEnvironment()) {}

void PosixDevice::vibrate() {
    const bool rumbled = rumble_ && rumble_();
    trace().emit("vibration", {{"device", rumbled ? "gamepad" : "none"}});
}

Reachability PosixDevice::internetReachability() const {
    if (forced_) return *forced_;
    if (fromEnvironment_) return *fromEnvironment_;
    Result<Reachability> probed = probeNetworkReachability();
    if (probed) return *probed;
    // The query fails only when the system is out of resources; saying "no network" is the safe
    // answer, and once is enough to tell the player why online features are missing.
    if (!probeFailureLogged_) {
        probeFailureLogged_ = true;
        logWarning("device: cannot read the network interfaces (" + probed.error().message +
                   "); reporting no network");
    }
    return Reachability::None;
}

bool PosixDevice::openUrl(std::string_view url) {
    if (const std::optional<std::string_view> reason = policy_.refusal(url)) {
        logWarning("device: not opening link " + loggedText(url) + ": " + std::string(*reason));
        trace().emit("url_refused", {{"url", tracedUrl(url)}, {"reason", *reason}});
        return false;
    }
    const std::vector<std::string> argv = {"xdg-open", std::string(url)};
    std::string error;
    if (!launch(argv, error)) {
        logWarning("device: could not open link " + loggedText(url) + ": " + error);
        trace().emit("url_open_failed", {{"url", tracedUrl(url)}, {"error", error}});
        return false;
    }
    trace().emit("url_opened", {{"url", tracedUrl(url)}});
    return true;
}

bool PosixDevice::launch(const std::vector<std::string>& argv, std::string& error) {
    if (launcher_) {
        if (launcher_(argv)) return true;
        error = "the launcher refused it";
        return false;
    }
    Result<void> started = children_.spawn(argv);
    if (started) return true;
    error = started.error().message;
    return false;
}

void PosixDevice::debugLog(std::string_view text) {
    logInfo(text);
}

}  // namespace tp
