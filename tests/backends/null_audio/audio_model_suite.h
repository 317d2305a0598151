// The audio model of platform/audio.h as every device must keep it, written once and run
// against each device: the cases live in audio_model_suite.cpp, and each device's test binary
// compiles that file and instantiates the two suites with its own DeviceKind:
//
//   INSTANTIATE_TEST_SUITE_P(Devices, AudioModel, ::testing::Values(kind), deviceKindName);
//   INSTANTIATE_TEST_SUITE_P(Table, Hearing,
//                            ::testing::Combine(::testing::Values(kind),
//                                               ::testing::ValuesIn(hearingCases())),
//                            hearingCaseName);
//
// Every device keeps its state in a NullAudio (the OpenAL device holds one), so the cases read
// the state back through it; a device that mixes also says whether sound comes out, and the
// cases check that the model's "heard" and the mixer agree.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "backends/null_audio/null_audio.h"
#include "platform/audio.h"

namespace tp::testing_audio {

// One device under test.
class ModelDevice {
  public:
    virtual ~ModelDevice() = default;
    // The device as the game sees it.
    virtual AudioDevice& device() = 0;
    // The model's state as the null device keeps it.
    virtual const NullAudio& state() const = 0;
    // Each device owns its clip table (the OpenAL device makes a sound for each clip).
    virtual void registerClip(std::string_view name, double seconds) = 0;
    // Whether the mixer puts out any sound over the next `frames` sample frames; nullopt for a
    // device that mixes nothing.
    virtual std::optional<bool> soundsOver(int /*frames*/) { return std::nullopt; }
};

// How a test binary makes one kind of device. make returns nullptr, with the reason in whyNot,
// when the device cannot be made on this machine; the cases then skip.
struct DeviceKind {
    std::string name;
    std::function<std::unique_ptr<ModelDevice>(std::string& whyNot)> make;
};

inline void PrintTo(const DeviceKind& kind, std::ostream* out) {
    *out << kind.name;
}

inline std::string deviceKindName(const ::testing::TestParamInfo<DeviceKind>& info) {
    return info.param.name;
}

// The device the case runs against, made in SetUp.
class ModelFixture {
  protected:
    // Makes the device of this kind; the test skips when it cannot be made here.
    void open(const DeviceKind& kind);

    AudioDevice& audio() { return device_->device(); }
    const NullAudio& state() const { return device_->state(); }
    void registerClip(std::string_view name, double seconds) {
        device_->registerClip(name, seconds);
    }
    std::optional<bool> soundsOver(int frames) { return device_->soundsOver(frames); }
    // Advances the device by whole frames of 1/60 s, as the game loop does.
    void runFrames(int frames);

  private:
    std::unique_ptr<ModelDevice> device_;
};

class AudioModel : public ModelFixture, public ::testing::TestWithParam<DeviceKind> {
  protected:
    void SetUp() override { open(GetParam()); }
};

struct HearingCase {
    const char* what;
    bool playing;
    bool listenerPaused;
    bool ignoresPause;
    float volume;
    bool heard;
    bool advances;
};

inline void PrintTo(const HearingCase& c, std::ostream* out) {
    *out << c.what;
}

// Whether a source is heard and whether it advances, for each mix of playing, volume and the
// listener pause.
const std::vector<HearingCase>& hearingCases();

class Hearing : public ModelFixture,
                public ::testing::TestWithParam<std::tuple<DeviceKind, HearingCase>> {
  protected:
    void SetUp() override { open(std::get<0>(GetParam())); }
};

std::string hearingCaseName(const ::testing::TestParamInfo<Hearing::ParamType>& info);

}  // namespace tp::testing_audio
