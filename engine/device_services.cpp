#include "engine/device_services.h"

#include <string>

#include "engine/log.h"
#include "engine/trace.h"
#include "engine/world.h"

namespace tp {
namespace {
Device* gDevice = nullptr;
}

void setDevice(Device* d) {
    gDevice = d;
}

Device& device() {
    static HeadlessDevice headless;
    return gDevice != nullptr ? *gDevice : headless;
}

void HeadlessDevice::vibrate() {
    trace().emit("vibration");
}

void attachDevice(World& world) {
    // Asks device() anew each frame, so a device set after attaching is polled too.
    world.addHook(World::Phase::PreFrame, [] { device().poll(); });
}

bool HeadlessDevice::openUrl(std::string_view url, UrlOutcome outcome) {
    logInfo("headless: not opening " + std::string(url));
    trace().emit("url_refused", {{"url", std::string(url)}, {"reason", "headless"}});
    // Runs before openUrl returns; an empty outcome is skipped.
    if (outcome) outcome(false);
    return false;
}

void HeadlessDevice::debugLog(std::string_view text) {
    logInfo(text);
}

}  // namespace tp
