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

bool PosixDevice::openUrl(std::string_view url, UrlOutcome outcome) {
    if (const std::optional<std::string_view> reason = policy_.refusal(url)) {
        logWarning("device: not opening link " + loggedText(url) + ": " + std::string(*reason));
        trace().emit("url_refused", {{"url", tracedUrl(url)}, {"reason", *reason}});
        if (outcome) outcome(false);
        return false;
    }
    const std::vector<std::string> argv = {opener_, std::string(url)};
    PendingOpen open{0, 0, std::string(url), std::move(outcome)};
    std::string error;
    if (launcher_) {
        if (const std::optional<int> status = launcher_(argv)) {
            open.status = *status;
        } else {
            error = "the launcher could not start " + opener_;
        }
    } else if (Result<pid_t> started = children_.spawn(argv)) {
        open.pid = *started;
    } else {
        error = started.error().message;
    }
    if (!error.empty()) {
        logWarning("device: could not open link " + loggedText(url) + ": " + error);
        trace().emit("url_open_failed", {{"url", tracedUrl(url)}, {"error", error}});
        if (open.outcome) open.outcome(false);
        return false;
    }
    pending_.push_back(std::move(open));
    return true;
}

void PosixDevice::poll() {
    if (pending_.empty()) return;
    for (const ChildProcesses::Finished& child : children_.reapFinished()) {
        for (PendingOpen& open : pending_) {
            if (open.pid == child.pid) {
                open.status = child.status;
                open.pid = 0;
            }
        }
    }
    // Outcomes run after the list is settled: one of them may open another link.
    std::vector<PendingOpen> done;
    std::vector<PendingOpen> running;
    for (PendingOpen& open : pending_)
        (open.pid == 0 ? done : running).push_back(std::move(open));
    pending_ = std::move(running);
    for (const PendingOpen& open : done)
        finish(open);
}

void PosixDevice::finish(const PendingOpen& open) {
    if (open.status == 0) {
        trace().emit("url_opened", {{"url", tracedUrl(open.url)}});
        if (open.outcome) open.outcome(true);
        return;
    }
    const std::string error = open.status == ChildProcesses::kUnknownStatus
                                  ? opener_ + " ended without an exit status"
                                  : opener_ + " exited with status " + std::to_string(open.status);
    logWarning("device: could not open link " + loggedText(open.url) + ": " + error);
    trace().emit("url_open_failed", {{"url", tracedUrl(open.url)}, {"error", error}});
    if (open.outcome) open.outcome(false);
}

void PosixDevice::debugLog(std::string_view text) {
    logInfo(text);
}

}  // namespace tp
