// What the OpenAL audio tests share: a loopback device that skips the test when OpenAL cannot
// make one, and level measurements of rendered stereo samples.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "backends/openal_audio/openal_audio.h"
#include "tests/support/log_capture.h"

namespace tp::testing_audio {

// A loopback device, or nullptr with the reason OpenAL gave in whyNot.
inline std::unique_ptr<OpenAlAudio> openLoopback(std::string& whyNot,
                                                 const OpenAlAudio::ClipTable& clips,
                                                 int outputRate = 44100) {
    auto log = test::LogCapture::only(LogLevel::Warning);
    auto audio = OpenAlAudio::openLoopback(clips, outputRate);
    if (!audio) whyNot = log.lines().empty() ? "no reason logged" : log.lines().front();
    return audio;
}

// Declares `name`, a loopback device with the given clips, or skips the test when OpenAL
// cannot mix without a sound card here.
#define TP_LOOPBACK_OR_SKIP(name, ...)                                        \
    std::string name##WhyNot;                                                 \
    auto name = ::tp::testing_audio::openLoopback(name##WhyNot, __VA_ARGS__); \
    if (!name) GTEST_SKIP() << "no OpenAL loopback device: " << name##WhyNot

struct Levels {
    double left = 0, right = 0;
    double both() const { return std::sqrt(0.5 * (left * left + right * right)); }
};

// Root-mean-square level of each channel of interleaved stereo samples.
inline Levels rmsOf(const std::vector<float>& stereo) {
    double l = 0, r = 0;
    const std::size_t frames = stereo.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        l += double(stereo[2 * i]) * stereo[2 * i];
        r += double(stereo[2 * i + 1]) * stereo[2 * i + 1];
    }
    if (frames == 0) return {};
    return {std::sqrt(l / double(frames)), std::sqrt(r / double(frames))};
}

inline float peakOf(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    return peak;
}

// Silence as the mixer writes it: nothing above float rounding.
inline bool isSilent(const std::vector<float>& samples) {
    return peakOf(samples) < 1e-6f;
}

}  // namespace tp::testing_audio
