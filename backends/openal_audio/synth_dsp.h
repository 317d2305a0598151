// The building blocks every synthesised sound is made of: a seeded random source, a filter,
// envelope shapes, and mixing with wrap-around for clips that loop.
//
// Everything here is deterministic: the same seed and the same calls give the same samples,
// bit for bit, on the same build. Samples are floats with no fixed scale; the clip recipes
// normalise their output at the end (see sound_synth.h). Cost: a few arithmetic operations per
// sample; nothing allocates except the buffers the caller asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tp::synth {

inline constexpr float kTwoPi = 6.283185307179586f;

// A small, fast, seeded generator (xorshift64*): the noise and every random choice of a recipe.
class Rng {
  public:
    explicit Rng(std::uint64_t seed);
    std::uint32_t next();
    // Uniform in [0, 1).
    float uniform();
    // Uniform in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    // Uniform in [-1, 1): white noise.
    float bipolar() { return range(-1.0f, 1.0f); }
    // Uniform integer in [0, n); n > 0.
    int below(int n);
    // True with the given probability.
    bool chance(float probability) { return uniform() < probability; }

  private:
    std::uint64_t state_;
};

// A seed made from a clip's name, so each recipe draws its own numbers.
std::uint64_t seedFromName(std::string_view name);

// Frequency in Hz of a MIDI note number (69 = A 440 Hz); fractions are cents / 100.
float midiToHz(float midi);

// A two-pole state-variable filter (trapezoidal integration, stable at any cutoff below half
// the sample rate). One call gives the low-, band- and high-pass outputs of the same sample.
class StateVariableFilter {
  public:
    struct Output {
        float low, band, high;
    };
    // cutoffHz is clamped into (10 Hz, 0.45 * sampleRate); resonance 0.5 (soft) .. 10 (ringing).
    void set(float cutoffHz, float resonance, int sampleRate);
    Output process(float input);

  private:
    float g_ = 0, k_ = 2, a1_ = 0, a2_ = 0, a3_ = 0;
    float s1_ = 0, s2_ = 0;
};

// A one-pole low-pass smoother: each sample moves the output `amount` (0..1) of the way to the
// input.
class OnePole {
  public:
    explicit OnePole(float amount = 1.0f) : amount_(amount) {}
    void setAmount(float amount) { amount_ = amount; }
    float process(float input) { return state_ += amount_ * (input - state_); }

  private:
    float amount_;
    float state_ = 0;
};
// The one-pole amount whose corner sits at cutoffHz.
float onePoleAmount(float cutoffHz, int sampleRate);

// A running phase in cycles, 0..1: the oscillator behind sweeping tones (howls, sirens, chirps).
class Phasor {
  public:
    // Moves on by one sample at hz and returns the new phase.
    float advance(float hz, int sampleRate);
    float value() const { return phase_; }

  private:
    float phase_ = 0;
};
// A band-limited-enough sawtooth from a phase: fine below a few hundred hertz, where its
// aliases sit far under the low-pass filters the creature sounds put after it.
inline float sawFrom(float phase) {
    return 2.0f * phase - 1.0f;
}

// 0 below from, 1 above to, a smooth S-curve between.
float smoothStep(float from, float to, float x);
// a at 0, b at 1.
inline float lerp(float a, float b, float u) {
    return a + (b - a) * u;
}

// Attack-then-exponential-decay shape at time t seconds: rises as a quarter sine over attack,
// then falls by e every decay seconds.
float attackDecay(float t, float attack, float decay);
// A smooth 0..1..0 hump over [0, length]: a raised cosine, 0 outside.
float hump(float t, float length);
// Smooth gate over [0, length]: rises over attack, holds at 1, falls over release at the end
// (S-curve edges), 0 outside. Inline: every note's envelope calls it once a sample.
inline float gate(float t, float length, float attack, float release) {
    if (t < 0 || t > length) return 0;
    float level = 1;
    if (t < attack) {
        const float u = t / attack;
        level *= u * u * (3.0f - 2.0f * u);
    }
    if (t > length - release) {
        const float u = (length - t) / release;
        level *= u * u * (3.0f - 2.0f * u);
    }
    return level;
}

// Adds gain * src into dst with src[0] at dst[start]. With wrap, samples past either end come
// round to the other (loops); without, they are dropped.
void mixInto(std::vector<float>& dst, const std::vector<float>& src, std::ptrdiff_t start,
             float gain, bool wrap);

// A feedback echo over a looping buffer: delaySamples late, each repeat `feedback` (< 1) as
// loud and darker, mixed in at `wet`. The buffer is run through twice so the echoes of its end
// are heard at its start and the loop point stays seamless.
void loopingEcho(std::vector<float>& buffer, std::size_t delaySamples, float feedback, float wet,
                 int sampleRate);

// Cuts or pads (with silence) a sound to exactly frames samples.
void fitTo(std::vector<float>& buffer, std::size_t frames);

// Largest absolute sample; 0 for an empty buffer.
float peakOf(const std::vector<float>& buffer);

}  // namespace tp::synth
