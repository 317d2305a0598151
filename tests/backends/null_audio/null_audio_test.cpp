// The null device against the audio model's cases (tests/backends/null_audio/audio_model_suite.h).
#include "backends/null_audio/null_audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/backends/null_audio/audio_model_suite.h"

namespace tp::testing_audio {
namespace {

// One NullAudio serves as both the device and its state. soundsOver keeps the base's nullopt,
// since nothing is mixed here.
class NullDevice final : public ModelDevice {
  public:
    AudioDevice& device() override { return audio_; }
    const NullAudio& state() const override { return audio_; }
    void registerClip(std::string_view name, double seconds) override {
        audio_.registerClip(name, seconds);
    }

  private:
    NullAudio audio_;
};

// Each call makes a fresh device, so no state passes between cases. It cannot fail, so the reason
// stays unset.
const DeviceKind kNull{"Null", [](std::string&) { return std::make_unique<NullDevice>(); }};

INSTANTIATE_TEST_SUITE_P(Devices, AudioModel, ::testing::Values(kNull), deviceKindName);
// Combine pairs the one device with each hearing case, so each becomes a test of its own.
INSTANTIATE_TEST_SUITE_P(Table, Hearing,
                         ::testing::Combine(::testing::Values(kNull),
                                            ::testing::ValuesIn(hearingCases())),
                         hearingCaseName);

}  // namespace
}  // namespace tp::testing_audio
