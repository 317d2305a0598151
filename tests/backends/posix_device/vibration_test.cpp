/*
 * Checks PosixDevice through what it leaves in the trace, the log and its own flags. Each test
 * creates a TraceRecorder before the calls it examines, then reads the events back. A vibration
 * event's device text tells whether the rumble handler reached a pad; the last test shows that the
 * other services record no event.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "backends/posix_device/posix_device.h"
#include "engine/device_services.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "tests/backends/posix_device/device_test_support.h"

namespace tp {
namespace {

using test::LogCapture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

std::vector<std::string> vibrationDevices(const TraceRecorder& recorder) {
    std::vector<std::string> devices;
    for (const TraceEvent& e : recorder.named("vibration"))
        devices.push_back(e.text("device"));
    return devices;
}

TEST(Vibration, TracesNoDeviceUntilARumbleHandlerRumblesAPad) {
    PosixDevice device;
    TraceRecorder recorder;
    int rumbles = 0;
    bool padConnected = true;

    // With no handler set the call is still traced, as "none".
    device.vibrate();
    device.setRumbleHandler([&] {
        ++rumbles;
        return padConnected;
    });
    device.vibrate();
    // The lambda captures this by reference, so the next call still runs it but gets false:
    // rumbles reaches 2 and the trace says "none".
    padConnected = false;
    device.vibrate();
    device.setRumbleHandler(nullptr);
    device.vibrate();

    EXPECT_THAT(vibrationDevices(recorder), ElementsAre("none", "gamepad", "none", "none"));
    EXPECT_EQ(rumbles, 2);
}

TEST(Vibration, TheAppReachesThePosixDeviceThroughTheDeviceAccessor) {
    PosixDevice posix;
    posix.setRumbleHandler([] { return true; });
    setDevice(&posix);
    TraceRecorder recorder;
    device().vibrate();
    // Clearing the device does not stop the tracing: the second vibrate() still adds an event,
    // which makes the count 2.
    setDevice(nullptr);
    device().vibrate();
    ASSERT_THAT(recorder.named("vibration"), SizeIs(2));
    EXPECT_EQ(recorder.named("vibration")[0].text("device"), "gamepad");
}

TEST(DeviceServices, ScreenFlagQuitAndDebugLogLeaveTheTraceAlone) {
    PosixDevice device;
    TraceRecorder recorder;
    auto info = LogCapture::only(LogLevel::Info);

    EXPECT_FALSE(device.screenNeverSleeps());
    device.setScreenNeverSleeps(true);
    EXPECT_TRUE(device.screenNeverSleeps());
    device.setScreenNeverSleeps(false);
    EXPECT_FALSE(device.screenNeverSleeps());

    EXPECT_FALSE(device.quitRequested());
    device.quit();
    device.quit();
    EXPECT_TRUE(device.quitRequested());

    device.debugLog("wolf reached the den");
    EXPECT_THAT(info.lines(), ElementsAre("wolf reached the den"));
    EXPECT_THAT(recorder.events(), IsEmpty());
}

}  // namespace
}  // namespace tp
