#include "backends/openal_audio/synth_voices.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "backends/openal_audio/synth_dsp.h"

namespace tp::synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Partial {
    float ratio;      // of the fundamental
    float amplitude;  // relative
    float decay;      // seconds per e-fold; 0 for a partial that holds
};

std::size_t frames(float seconds, int sampleRate) {
    return static_cast<std::size_t>(std::max(0.0f, seconds) * static_cast<float>(sampleRate));
}

// Sums the partials, each fading on its own time scale, under a shared envelope. Partials at
// or above the Nyquist frequency are left out: they would fold back as harsh tones. All the
// partials step together sample by sample: their rotations do not depend on each other, so
// the processor works on several at once.
template <class Envelope>
std::vector<float> additive(float hz, float seconds, int sampleRate, const Partial* partials,
                            std::size_t count, float detuneCents, Envelope envelope) {
    struct Rotor {
        double c, s, cr, sr;
        double level, fade;
    };
    std::vector<Rotor> rotors;
    const double rate = sampleRate;
    const int copies = detuneCents != 0 ? 2 : 1;
    for (std::size_t p = 0; p < count; ++p) {
        const Partial& partial = partials[p];
        for (int copy = 0; copy < copies; ++copy) {
            const float cents = copies == 1 ? 0.0f : (copy == 0 ? -detuneCents : detuneCents);
            const double f = hz * partial.ratio * std::exp2(cents / 1200.0f);
            if (f >= 0.5 * rate) continue;
            // Partials start at different phases so the sum has no sharp first peak.
            const double phase = 0.7 * static_cast<double>(p + static_cast<std::size_t>(copy));
            const double step = 2 * kPi * f / rate;
            rotors.push_back({std::cos(phase), std::sin(phase), std::cos(step), std::sin(step),
                              partial.amplitude / static_cast<double>(copies),
                              partial.decay > 0 ? std::exp(-1.0 / (partial.decay * rate)) : 1.0});
        }
    }
    std::vector<float> out(frames(seconds, sampleRate), 0.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double sum = 0;
        for (Rotor& r : rotors) {
            sum += r.level * r.s;
            const double c = r.c * r.cr - r.s * r.sr;
            r.s = r.s * r.cr + r.c * r.sr;
            r.c = c;
            r.level *= r.fade;
        }
        out[i] = static_cast<float>(sum) * envelope(static_cast<float>(i / rate));
    }
    return out;
}

}  // namespace

SineOscillator::SineOscillator(double hz, int sampleRate, double phaseRadians)
    : c_(std::cos(phaseRadians)),
      s_(std::sin(phaseRadians)),
      cr_(std::cos(2 * kPi * hz / sampleRate)),
      sr_(std::sin(2 * kPi * hz / sampleRate)) {}

std::vector<float> pluckNote(float hz, int sampleRate) {
    static constexpr Partial kPartials[] = {
        {1, 1.0f, 0.9f},  {2, 0.45f, 0.45f}, {3, 0.25f, 0.3f},
        {4, 0.14f, 0.2f}, {5, 0.08f, 0.14f}, {6, 0.05f, 0.1f},
    };
    constexpr float kLength = 1.6f;
    return additive(hz, kLength, sampleRate, kPartials, std::size(kPartials), 0.0f,
                    [](float t) { return gate(t, kLength, 0.003f, 0.3f); });
}

std::vector<float> bellNote(float hz, int sampleRate) {
    static constexpr Partial kPartials[] = {
        {1, 1.0f, 1.1f},      {2, 0.3f, 0.7f},       {2.76f, 0.35f, 0.45f},
        {5.4f, 0.16f, 0.25f}, {8.93f, 0.06f, 0.15f},
    };
    constexpr float kLength = 2.5f;
    return additive(hz, kLength, sampleRate, kPartials, std::size(kPartials), 0.0f,
                    [](float t) { return gate(t, kLength, 0.002f, 0.5f); });
}

std::vector<float> padNote(float hz, float heldSeconds, int sampleRate) {
    static constexpr Partial kPartials[] = {
        {1, 1.0f, 0}, {2, 0.4f, 0}, {3, 0.18f, 0}, {4, 0.08f, 0}, {5, 0.04f, 0},
    };
    constexpr float kRelease = 0.9f;
    const float length = heldSeconds + kRelease;
    // Two copies a few cents apart beat slowly against each other: the pad's gentle motion.
    return additive(hz, length, sampleRate, kPartials, std::size(kPartials), 4.0f,
                    [length](float t) { return gate(t, length, 0.5f, kRelease); });
}

std::vector<float> leadNote(float hz, float heldSeconds, int sampleRate) {
    constexpr float kRelease = 0.15f;
    constexpr float kVibratoHz = 5.2f;
    constexpr float kVibratoDepth = 0.004f;  // of the frequency, about 7 cents
    const float length = heldSeconds + kRelease;
    const float rate = static_cast<float>(sampleRate);
    std::vector<float> out(frames(length, sampleRate), 0.0f);
    Rng breath(seedFromName("lead breath"));
    StateVariableFilter breathBand;
    breathBand.set(hz * 2.0f, 1.5f, sampleRate);
    SineOscillator vibrato(kVibratoHz, sampleRate);
    const float breathFade = std::exp(-1.0f / (0.08f * rate));
    float breathOnset = 0.12f;
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        // The vibrato comes in after the note has settled, as a player's would.
        const float vibratoIn = std::clamp((t - 0.25f) / 0.3f, 0.0f, 1.0f);
        const float wobble = 1.0f + kVibratoDepth * vibratoIn * vibrato.next();
        phase += 2 * kPi * hz * wobble / rate;
        if (phase > 2 * kPi) phase -= 2 * kPi;
        // The second and third harmonics follow from the first: sin 2p = 2 sin p cos p and
        // sin 3p = sin p (3 - 4 sin^2 p), one sine and cosine per sample in all.
        const auto sp = static_cast<float>(std::sin(phase));
        const auto cp = static_cast<float>(std::cos(phase));
        float tone = sp + 0.18f * (2 * sp * cp) + 0.06f * sp * (3 - 4 * sp * sp);
        // A breath of noise at the start of the note.
        tone += (breathOnset + 0.015f) * breathBand.process(breath.bipolar()).band;
        breathOnset *= breathFade;
        out[i] = tone * gate(t, length, 0.05f, kRelease);
    }
    return out;
}

std::vector<float> bassNote(float hz, float heldSeconds, int sampleRate) {
    static constexpr Partial kPartials[] = {{1, 1.0f, 0}, {2, 0.35f, 1.0f}, {3, 0.1f, 0.5f}};
    constexpr float kRelease = 0.12f;
    const float length = heldSeconds + kRelease;
    return additive(hz, length, sampleRate, kPartials, std::size(kPartials), 0.0f,
                    [length](float t) {
                        const float settle = 0.6f + 0.4f * std::exp(-t / 0.5f);
                        return settle * gate(t, length, 0.012f, kRelease);
                    });
}

}  // namespace tp::synth
