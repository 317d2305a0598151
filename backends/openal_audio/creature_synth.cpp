/*
 * Builds each animal and combat sound sample by sample: time taken from the sample index drives
 * pitch curves and envelopes, phase accumulators and seeded noise supply the raw sound, and
 * resonant filters colour it. Generators and filters are local to each call and seeded from fixed
 * names, so calls share no state and the same arguments give the same clip. Within a call they
 * carry state from one sample to the next, so the loops must run in order. Two of the sounds also
 * lay short finished notes over the main loop's result.
 */
#include "backends/openal_audio/creature_synth.h"

#include <algorithm>
#include <cmath>

#include "backends/openal_audio/synth_dsp.h"
#include "backends/openal_audio/synth_voices.h"

namespace tp::synth {

namespace {

// Time comes from the index rather than from a running sum, so no rounding error builds up. Sample
// 22050 at 44100 Hz gives 0.5.
float seconds(std::size_t i, int sampleRate) {
    return static_cast<float>(i) / static_cast<float>(sampleRate);
}

// Slowly wandering noise in 0..1 (noise low-passed hard): the unevenness of a rough voice.
class Roughness {
  public:
    // A higher cutoff makes the value wander faster.
    Roughness(std::uint64_t seed, float cutoffHz, int sampleRate)
        : rng_(seed), smooth_(onePoleAmount(cutoffHz, sampleRate)) {}
    // Smoothing shrinks the noise, so it is widened again around 0.5: a smoothed 0.1 gives 0.75,
    // and anything beyond 0.2 either way is held at 0 or 1. Call it once per sample, since the
    // speed of the wander depends on the number of calls.
    float next() { return std::clamp(0.5f + 2.5f * smooth_.process(rng_.bipolar()), 0.0f, 1.0f); }

  private:
    Rng rng_;
    OnePole smooth_;
};

// A throat: a sawtooth at f0 through a resonant low-pass, the core of growls, grunts and roars.
class Throat {
  public:
    explicit Throat(int sampleRate) : sampleRate_(sampleRate) {}
    // The filter is retuned only when i is a multiple of 16, which saves work but means i must be
    // 0 on a new throat's first call. In between, changes to cutoffHz and resonance wait for the
    // next multiple.
    float next(float f0, float cutoffHz, float resonance, std::size_t i) {
        if (i % 16 == 0) filter_.set(cutoffHz, resonance, sampleRate_);
        return filter_.process(sawFrom(phase_.advance(f0, sampleRate_))).low;
    }

  private:
    int sampleRate_;
    Phasor phase_;
    StateVariableFilter filter_;
};

}  // namespace

std::vector<float> wolfHowl(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    const float length = 2.6f;
    Rng rng(seedFromName("wolf_howl"));
    StateVariableFilter breath;
    Phasor phase;
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = seconds(i, sampleRate);
        // Up from a low start, a long held note drifting a little higher, then down at the end.
        float f = lerp(330.0f, 560.0f, smoothStep(0.0f, 0.6f, t));
        // The drift adds 25 Hz to the held 560 and reaches 585 at 1.8 s, exactly where the final
        // fall begins (2.6 - 0.8).
        f += 25.0f * smoothStep(0.6f, 1.8f, t);
        // Blending from the current f, not from a fixed pitch, lets the fall start without a jump.
        f = lerp(f, 380.0f, smoothStep(length - 0.8f, length, t));
        // The vibrato fades in between 0.5 and 1 s; at full depth it moves the pitch 1.2 percent,
        // about 7 Hz at 585.
        f *= 1.0f + 0.012f * smoothStep(0.5f, 1.0f, t) * std::sin(kTwoPi * 4.5f * t);
        // The phase is accumulated because f keeps changing; computing it as f times t would bend
        // the pitch. The overtones use multiples of the same p and so stay in step.
        const float p = kTwoPi * phase.advance(f, sampleRate);
        const float tone = std::sin(p) + 0.35f * std::sin(2 * p) + 0.12f * std::sin(3 * p) +
                           0.05f * std::sin(4 * p);
        // The breath is tuned to twice the current pitch, so it follows the howl. The test holds
        // at i = 0, which tunes the filter before its first use.
        if (i % 32 == 0) breath.set(2.0f * f, 2.0f, sampleRate);
        const float air = breath.process(rng.bipolar()).band;
        out[i] = (tone + 0.25f * air) * gate(t, length, 0.25f, 0.6f);
    }
    return out;
}

std::vector<float> wolfGrowl(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    const float length = 1.2f;
    Throat throat(sampleRate);
    Roughness rough(seedFromName("wolf_growl"), 30.0f, sampleRate);
    // A second seed name keeps this noise from repeating the sequence that drives the roughness.
    Rng rng(seedFromName("wolf_growl noise"));
    StateVariableFilter rasp;
    rasp.set(500.0f, 0.8f, sampleRate);
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = seconds(i, sampleRate);
        const float f0 = 88.0f + 8.0f * std::sin(kTwoPi * 0.8f * t);
        // The growl pulses as the breath catches, about 28 times a second.
        const float pulse =
            0.35f + 0.65f * std::pow(0.5f + 0.5f * std::sin(kTwoPi * 28.0f * t), 2.0f);
        const float voice = throat.next(f0, 750.0f, 1.4f, i);
        const float noise = rasp.process(rng.bipolar()).band;
        const float swell = 0.7f + 0.3f * hump(t, length);
        // Roughness scales only the voice, between 0.5 and 1, while the pulse, which runs from
        // 0.35 to 1, shapes voice and noise alike.
        out[i] = (voice * pulse * (0.5f + 0.5f * rough.next()) + 0.6f * noise * pulse) * swell *
                 gate(t, length, 0.08f, 0.25f);
    }
    return out;
}

std::vector<float> deerCall(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    Rng rng(seedFromName("deer_call"));
    for (const float start : {0.0f, 0.45f}) {
        const float length = start == 0 ? 0.32f : 0.28f;
        // The second bleat is 7 percent lower, starting near 577 Hz instead of 620.
        const float drop = start == 0 ? 1.0f : 0.93f;
        // Phase and filters start afresh for each bleat, while the noise generator outside the
        // loop runs on, so the two bleats get different noise.
        Phasor phase;
        StateVariableFilter nose, body;
        nose.set(1250.0f, 2.5f, sampleRate);
        body.set(2400.0f, 0.7f, sampleRate);
        const auto first = static_cast<std::size_t>(start * static_cast<float>(sampleRate));
        // A clip that ends before this bleat's start skips the loop, so short clips need no other
        // check.
        for (std::size_t i = first; i < frames; ++i) {
            const float t = seconds(i, sampleRate) - start;
            if (t > length) break;
            const float f0 = drop * lerp(620.0f, 470.0f, smoothStep(0.0f, length, t));
            const float source = sawFrom(phase.advance(f0, sampleRate)) + 0.15f * rng.bipolar();
            // A nasal formant over a softened body.
            const float voice = nose.process(source).band + 0.3f * body.process(source).low;
            out[i] += voice * gate(t, length, 0.02f, 0.12f);
        }
    }
    return out;
}

std::vector<float> boarGrunt(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    Roughness rough(seedFromName("boar_grunt"), 40.0f, sampleRate);
    Rng rng(seedFromName("boar_grunt noise"));
    StateVariableFilter snort;
    snort.set(700.0f, 1.0f, sampleRate);
    // The grunts end at about 0.16, 0.38 and 0.62 s, so they do not overlap. Roughness, noise and
    // the snort filter carry on from one to the next; only the throat is new.
    for (const float start : {0.0f, 0.22f, 0.42f}) {
        const float length = start == 0.42f ? 0.2f : 0.16f;
        Throat throat(sampleRate);
        const auto first = static_cast<std::size_t>(start * static_cast<float>(sampleRate));
        for (std::size_t i = first; i < frames; ++i) {
            const float t = seconds(i, sampleRate) - start;
            if (t > length) break;
            const float f0 = lerp(105.0f, 78.0f, t / length);
            // Counting from first tunes the new throat on its first sample. At 44100 Hz the second
            // grunt starts at sample 9702, which is 6 past a multiple of 16, so passing i would
            // leave the filter untuned for ten samples.
            const float voice = throat.next(f0, 520.0f, 1.6f, i - first);
            const float noise = snort.process(rng.bipolar()).band;
            out[i] += (voice * (0.4f + 0.6f * rough.next()) + 0.5f * noise) *
                      gate(t, length, 0.015f, 0.07f);
        }
    }
    return out;
}

std::vector<float> hareSqueak(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    const float length = 0.3f;
    Phasor phase;
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = seconds(i, sampleRate);
        if (t > length) break;
        float f = lerp(1900.0f, 2700.0f, hump(t, length));
        // A fast tremble of 4 percent either way, about 108 Hz at the 2700 Hz peak.
        f *= 1.0f + 0.04f * std::sin(kTwoPi * 35.0f * t);
        const float p = kTwoPi * phase.advance(f, sampleRate);
        out[i] = (std::sin(p) + 0.2f * std::sin(2 * p)) * gate(t, length, 0.02f, 0.08f);
    }
    return out;
}

std::vector<float> bearRoar(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    const float length = 2.0f;
    Throat throat(sampleRate);
    Roughness rough(seedFromName("bear_roar"), 25.0f, sampleRate);
    Rng rng(seedFromName("bear_roar noise"));
    StateVariableFilter chest;
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = seconds(i, sampleRate);
        // One curve drives pitch, brightness and part of the loudness, so the roar opens up and
        // closes as a whole.
        const float shape = hump(t, length);
        const float f0 = lerp(72.0f, 112.0f, shape);
        const float cutoff = lerp(400.0f, 1300.0f, shape);
        if (i % 16 == 0) chest.set(cutoff * 0.8f, 1.2f, sampleRate);
        const float voice = throat.next(f0, cutoff, 1.3f, i);
        const float noise = chest.process(rng.bipolar()).band;
        // Drawn once and shared, so voice and noise roughen together; a second call would also
        // double the speed of the wander.
        const float r = rough.next();
        out[i] = (voice * (0.45f + 0.55f * r) + 1.1f * noise * (0.6f + 0.4f * r)) *
                 gate(t, length, 0.2f, 0.6f) * (0.6f + 0.4f * shape);
    }
    return out;
}

std::vector<float> footstep(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    Rng rng(seedFromName("footstep"));
    StateVariableFilter soil, leaves;
    soil.set(900.0f, 0.7f, sampleRate);
    leaves.set(3500.0f, 0.7f, sampleRate);
    SineOscillator thud(75.0, sampleRate);
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = seconds(i, sampleRate);
        // The thud and the soil noise have separate envelopes, and the soil draws from the same
        // generator as the leaves, so changing the crackle also changes the soil noise after it.
        const float ground = thud.next() * attackDecay(t, 0.003f, 0.03f) +
                             0.8f * soil.process(rng.bipolar()).low * attackDecay(t, 0.002f, 0.04f);
        // Leaves crackle as sparse clicks over the first tenth of a second.
        const float crackle = t < 0.12f && rng.chance(0.004f) ? rng.bipolar() * 4.0f : 0.0f;
        // At 44100 Hz the 0.12 s window has 5292 samples, so a chance of 0.004 gives about 21
        // clicks. The filter is fed zeros between them, so it can ring on after each click.
        out[i] = ground + 0.3f * leaves.process(crackle).high;
    }
    return out;
}

std::vector<float> hitSound(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    Rng rng(seedFromName("hit"));
    StateVariableFilter crack;
    crack.set(1500.0f, 1.0f, sampleRate);
    Phasor phase;
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = seconds(i, sampleRate);
        // The drop from 150 to 55 Hz within 0.12 s makes the thump.
        const float f = lerp(150.0f, 55.0f, smoothStep(0.0f, 0.12f, t));
        const float thump =
            std::sin(kTwoPi * phase.advance(f, sampleRate)) * attackDecay(t, 0.002f, 0.08f);
        // The noise has a shorter decay than the thump, 0.03 against 0.08, so the crack marks the
        // contact and the low tone outlasts it.
        const float burst = crack.process(rng.bipolar()).band * attackDecay(t, 0.001f, 0.03f);
        out[i] = thump + 1.2f * burst;
    }
    return out;
}

std::vector<float> biteSound(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    Rng rng(seedFromName("bite"));
    StateVariableFilter teeth;
    teeth.set(2500.0f, 1.0f, sampleRate);
    Throat throat(sampleRate);
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = seconds(i, sampleRate);
        // The second snap comes 0.09 s after the first at 0.8 of its level. Until then its time is
        // negative, so this relies on attackDecay being silent below zero.
        const float snaps =
            attackDecay(t, 0.0005f, 0.008f) + 0.8f * attackDecay(t - 0.09f, 0.0005f, 0.01f);
        const float click = teeth.process(rng.bipolar()).high * snaps;
        const float tick = std::sin(kTwoPi * 900.0f * t) * snaps;
        // A short growl under the snaps.
        const float growl = throat.next(110.0f, 600.0f, 1.2f, i) * gate(t, 0.22f, 0.01f, 0.1f);
        out[i] = 1.2f * click + 0.5f * tick + 0.25f * growl;
    }
    return out;
}

std::vector<float> splashSound(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    Rng rng(seedFromName("splash"));
    StateVariableFilter wash;
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = seconds(i, sampleRate);
        // The noise band slides from 2500 down to 700 Hz over half a second, darkening the wash.
        if (i % 32 == 0)
            wash.set(lerp(2500.0f, 700.0f, smoothStep(0.0f, 0.5f, t)), 0.9f, sampleRate);
        out[i] = wash.process(rng.bipolar()).band * attackDecay(t, 0.01f, 0.18f);
    }
    // Droplets: little upward plinks falling back after the wash.
    const int drops = 8 + rng.below(6);
    for (int d = 0; d < drops; ++d) {
        // Each draw is its own statement, which fixes their order; reordering them changes the
        // sound.
        const float when = rng.range(0.05f, 0.6f);
        const float length = rng.range(0.015f, 0.03f);
        const float from = rng.range(800.0f, 1200.0f);
        const float level = rng.range(0.15f, 0.4f);
        std::vector<float> drop(static_cast<std::size_t>(length * static_cast<float>(sampleRate)));
        Phasor phase;
        for (std::size_t i = 0; i < drop.size(); ++i) {
            const float t = seconds(i, sampleRate);
            // The pitch climbs to 2.2 times its start, for example from 1000 to 2200 Hz.
            const float f = from * (1.0f + 1.2f * t / length);
            drop[i] = std::sin(kTwoPi * phase.advance(f, sampleRate)) * hump(t, length);
        }
        mixInto(out, drop, static_cast<std::ptrdiff_t>(when * static_cast<float>(sampleRate)),
                level, false);
    }
    return out;
}

std::vector<float> superAttack(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    constexpr float kImpact = 0.8f;
    Rng rng(seedFromName("super_attack"));
    Throat charge(sampleRate);
    StateVariableFilter whoosh, debris;
    debris.set(2000.0f, 0.7f, sampleRate);
    Phasor boom;
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = seconds(i, sampleRate);
        const float rise = smoothStep(0.0f, kImpact, t);
        float sample = 0;
        // The charge runs 0.05 s past the impact, so its fade overlaps the boom and leaves no gap.
        if (t < kImpact + 0.05f) {
            // The charge: a tone and a rush of air climbing together, cut off by the impact.
            const float up = gate(t, kImpact + 0.05f, 0.15f, 0.06f) * (0.3f + 0.7f * rise);
            if (i % 32 == 0) whoosh.set(lerp(400.0f, 3000.0f, rise), 1.3f, sampleRate);
            sample += 0.5f * charge.next(lerp(180.0f, 720.0f, rise), 2500.0f, 1.0f, i) * up;
            sample += 0.6f * whoosh.process(rng.bipolar()).band * up;
        }
        const float after = t - kImpact;
        // The boom's phase first advances here, so it starts from the beginning of its cycle at
        // the impact.
        if (after >= 0) {
            const float f = lerp(90.0f, 40.0f, smoothStep(0.0f, 0.3f, after));
            sample +=
                std::sin(kTwoPi * boom.advance(f, sampleRate)) * attackDecay(after, 0.003f, 0.25f);
            sample += 0.7f * debris.process(rng.bipolar()).low * attackDecay(after, 0.002f, 0.1f);
        }
        out[i] = sample;
    }
    // A bright ring over the impact.
    const auto impactAt = static_cast<std::ptrdiff_t>(kImpact * static_cast<float>(sampleRate));
    // The two bells, about 1047 and 1568 Hz, are a fifth apart. They are added after the loop
    // because it assigns out[i] and would overwrite them.
    mixInto(out, bellNote(midiToHz(84), sampleRate), impactAt, 0.25f, false);
    mixInto(out, bellNote(midiToHz(91), sampleRate), impactAt, 0.18f, false);
    return out;
}

}  // namespace tp::synth
