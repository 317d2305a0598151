// The OpenAL device (mixing into memory) against the audio model's cases
// (tests/backends/null_audio/audio_model_suite.h): it must keep the same state as the null
// device through the interface, and what the model says is heard must come out of the mixer.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "backends/null_audio/null_audio.h"
#include "backends/openal_audio/openal_audio.h"
#include "tests/backends/null_audio/audio_model_suite.h"
#include "tests/backends/openal_audio/audio_test_support.h"

namespace tp::testing_audio {
namespace {

// Both devices count the same default length for a clip the table does not know.
static_assert(NullAudio::kDefaultClipSeconds == OpenAlAudio::kDefaultClipSeconds);

class OpenAlDevice final : public ModelDevice {
  public:
    explicit OpenAlDevice(std::unique_ptr<OpenAlAudio> audio) : audio_(std::move(audio)) {}
    AudioDevice& device() override { return *audio_; }
    const NullAudio& state() const override { return audio_->state(); }
    void registerClip(std::string_view name, double seconds) override {
        audio_->registerClip(name, seconds);
    }
    std::optional<bool> soundsOver(int frames) override {
        return !isSilent(audio_->renderLoopback(frames));
    }

  private:
    std::unique_ptr<OpenAlAudio> audio_;
};

const DeviceKind kOpenAl{"OpenAl", [](std::string& whyNot) -> std::unique_ptr<ModelDevice> {
                             auto audio = openLoopback(whyNot, {});
                             if (!audio) return nullptr;
                             return std::make_unique<OpenAlDevice>(std::move(audio));
                         }};

INSTANTIATE_TEST_SUITE_P(Devices, AudioModel, ::testing::Values(kOpenAl), deviceKindName);
INSTANTIATE_TEST_SUITE_P(Table, Hearing,
                         ::testing::Combine(::testing::Values(kOpenAl),
                                            ::testing::ValuesIn(hearingCases())),
                         hearingCaseName);

}  // namespace
}  // namespace tp::testing_audio
