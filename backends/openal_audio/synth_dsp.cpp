#include "backends/openal_audio/synth_dsp.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tp::synth {

Rng::Rng(std::uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ull) {
    // xorshift never leaves the all-zero state, so that one seed is moved off it.
    if (state_ == 0) state_ = 1;
}

std::uint32_t Rng::next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 2685821657736338717ull) >> 32);
}

float Rng::uniform() {
    // The top 24 bits fill a float's mantissa exactly, so the result is never rounded up to 1.
    return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f);
}

int Rng::below(int n) {
    assert(n > 0);
    return static_cast<int>(next() % static_cast<std::uint32_t>(n));
}

std::uint64_t seedFromName(std::string_view name) {
    // FNV-1a: short, stable across platforms, and good enough to tell clip names apart.
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

float midiToHz(float midi) {
    return 440.0f * std::exp2((midi - 69.0f) / 12.0f);
}

void StateVariableFilter::set(float cutoffHz, float resonance, int sampleRate) {
    const float nyquistSafe = 0.45f * static_cast<float>(sampleRate);
    const float cutoff = std::clamp(cutoffHz, 10.0f, nyquistSafe);
    g_ = std::tan(kTwoPi * 0.5f * cutoff / static_cast<float>(sampleRate));
    k_ = 1.0f / std::max(resonance, 0.1f);
    a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

StateVariableFilter::Output StateVariableFilter::process(float input) {
    const float v3 = input - s2_;
    const float v1 = a1_ * s1_ + a2_ * v3;
    const float v2 = s2_ + a2_ * s1_ + a3_ * v3;
    s1_ = 2.0f * v1 - s1_;
    s2_ = 2.0f * v2 - s2_;
    return {v2, v1, input - k_ * v1 - v2};
}

float onePoleAmount(float cutoffHz, int sampleRate) {
    return 1.0f - std::exp(-kTwoPi * cutoffHz / static_cast<float>(sampleRate));
}

float Phasor::advance(float hz, int sampleRate) {
    phase_ += hz / static_cast<float>(sampleRate);
    phase_ -= std::floor(phase_);
    return phase_;
}

float smoothStep(float from, float to, float x) {
    const float u = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

float attackDecay(float t, float attack, float decay) {
    if (t < 0) return 0;
    if (t < attack) return std::sin(0.25f * kTwoPi * t / attack);
    return std::exp(-(t - attack) / decay);
}

float hump(float t, float length) {
    if (t < 0 || t > length) return 0;
    return 0.5f - 0.5f * std::cos(kTwoPi * t / length);
}

void mixInto(std::vector<float>& dst, const std::vector<float>& src, std::ptrdiff_t start,
             float gain, bool wrap) {
    const auto size = static_cast<std::ptrdiff_t>(dst.size());
    if (size == 0) return;
    const auto count = static_cast<std::ptrdiff_t>(src.size());
    if (!wrap) {
        const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, -start);
        const std::ptrdiff_t to = std::min(count, size - start);
        for (std::ptrdiff_t i = from; i < to; ++i)
            dst[static_cast<std::size_t>(start + i)] += gain * src[static_cast<std::size_t>(i)];
        return;
    }
    // Wrapped, the note is added in runs that each end at the end of the buffer, so the inner
    // loop has no test in it.
    std::ptrdiff_t at = ((start % size) + size) % size;
    for (std::ptrdiff_t i = 0; i < count;) {
        const std::ptrdiff_t run = std::min(count - i, size - at);
        float* out = dst.data() + at;
        const float* in = src.data() + i;
        for (std::ptrdiff_t k = 0; k < run; ++k)
            out[k] += gain * in[k];
        i += run;
        at = 0;
    }
}

void loopingEcho(std::vector<float>& buffer, std::size_t delaySamples, float feedback, float wet,
                 int sampleRate) {
    if (buffer.empty() || delaySamples == 0) return;
    std::vector<float> line(delaySamples, 0.0f);
    std::size_t at = 0;
    // Each repeat passes a gentle low-pass, as echoes from trees and hills lose their edge.
    OnePole darken(onePoleAmount(3000.0f, sampleRate));
    auto step = [&](float dry) {
        const float delayed = line[at];
        line[at] = darken.process(dry + feedback * delayed);
        if (++at == line.size()) at = 0;
        return dry + wet * delayed;
    };
    // The first pass only fills the delay line with the loop's own end; the second writes.
    for (float sample : buffer)
        step(sample);
    for (float& sample : buffer)
        sample = step(sample);
}

void fitTo(std::vector<float>& buffer, std::size_t frames) {
    buffer.resize(frames, 0.0f);
}

float peakOf(const std::vector<float>& buffer) {
    float peak = 0;
    for (float sample : buffer)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

}  // namespace tp::synth
