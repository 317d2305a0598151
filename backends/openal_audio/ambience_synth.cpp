#include "backends/openal_audio/ambience_synth.h"

#include <algorithm>
#include <cmath>

#include "backends/openal_audio/synth_dsp.h"

namespace tp::synth {

namespace {

// The wind filter changes its cutoff every block rather than every sample: tan() per sample
// would cost more than all the rest, and a 32-sample step is far too short to hear.
constexpr std::size_t kBlock = 32;

// One bird call: a few quick chirps sweeping in pitch with a fast warble, or one longer
// two-note whistle.
std::vector<float> birdCall(Rng& rng, int sampleRate) {
    const float rate = static_cast<float>(sampleRate);
    std::vector<float> call;
    const bool whistle = rng.chance(0.35f);
    const int chirps = whistle ? 2 : 2 + rng.below(4);
    const float baseHz = whistle ? rng.range(1800.0f, 2600.0f) : rng.range(2600.0f, 4400.0f);
    for (int c = 0; c < chirps; ++c) {
        const float length = whistle ? rng.range(0.22f, 0.35f) : rng.range(0.05f, 0.13f);
        const float sweep = whistle ? (c == 0 ? 1.0f : 0.84f) : rng.range(0.7f, 1.35f);
        const float startHz = whistle && c == 1 ? baseHz * 0.84f : baseHz * rng.range(0.95f, 1.05f);
        const float warbleHz = rng.range(18.0f, 32.0f);
        const auto count = static_cast<std::size_t>(length * rate);
        double phase = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / rate;
            const float u = t / length;
            const float hz = startHz * (1.0f + (sweep - 1.0f) * u) *
                             (1.0f + 0.03f * std::sin(kTwoPi * warbleHz * t));
            phase += kTwoPi * hz / rate;
            const float tone = std::sin(static_cast<float>(phase)) +
                               0.2f * std::sin(2.0f * static_cast<float>(phase));
            call.push_back(tone * hump(t, length));
        }
        const float gap = whistle ? rng.range(0.05f, 0.1f) : rng.range(0.03f, 0.11f);
        call.resize(call.size() + static_cast<std::size_t>(gap * rate), 0.0f);
    }
    return call;
}

}  // namespace

std::vector<float> forestAmbience(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    if (frames == 0) return out;
    const float rate = static_cast<float>(sampleRate);
    const float length = static_cast<float>(frames) / rate;
    Rng rng(seedFromName("ambience_forest"));

    // Gusts: slow swells with whole numbers of cycles in the clip, so the end meets the start.
    auto around = [length](float t, float cycles, float phase) {
        return std::sin(kTwoPi * (cycles * t / length) + phase);
    };
    const float cyclesA = std::max(1.0f, std::round(length / 9.0f));
    const float cyclesB = std::max(2.0f, std::round(length / 4.0f));
    auto gust = [&](float t) {
        return 0.55f + 0.3f * around(t, cyclesA, 0.0f) + 0.15f * around(t, cyclesB, 1.3f);
    };

    std::vector<float> windNoise(frames), leafNoise(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        windNoise[i] = rng.bipolar();
        leafNoise[i] = rng.bipolar();
    }
    StateVariableFilter wind, leaves;
    leaves.set(4200.0f, 0.7f, sampleRate);
    // Warm the filter up on the last seconds of the clip so its state at sample 0 is the one
    // the end of the clip leaves behind.
    const std::size_t warmUp = std::min(frames, static_cast<std::size_t>(2 * sampleRate));
    // The gusts' strength, a value per block: the swells last seconds.
    std::vector<float> gusts(frames / kBlock + 2);
    for (std::size_t b = 0; b < gusts.size(); ++b)
        gusts[b] = gust(static_cast<float>(b * kBlock) / rate);
    auto gustAt = [&](std::size_t i) {
        const float u = static_cast<float>(i % kBlock) / static_cast<float>(kBlock);
        return lerp(gusts[i / kBlock], gusts[i / kBlock + 1], u);
    };
    auto windSample = [&](std::size_t i) {
        if (i % kBlock == 0) wind.set(260.0f + 420.0f * gusts[i / kBlock], 0.9f, sampleRate);
        const auto w = wind.process(windNoise[i]);
        return w.low + 0.6f * w.band;
    };
    // Warm-up starts on a block boundary so the cutoffs it sets are those of the main pass.
    const std::size_t warmStart = (frames - warmUp) / kBlock * kBlock;
    for (std::size_t i = warmStart; i < frames; ++i) {
        windSample(i);
        leaves.process(leafNoise[i]);
    }
    for (std::size_t i = 0; i < frames; ++i) {
        const float g = gustAt(i);
        const float leaf = leaves.process(leafNoise[i]).high;
        out[i] = 0.5f * g * windSample(i) + 0.02f * g * g * leaf;
    }

    // A bird every few seconds on average, some near and some far.
    const int calls = std::max(1, static_cast<int>(std::lround(length / 3.5f)));
    for (int c = 0; c < calls; ++c) {
        const auto start = static_cast<std::ptrdiff_t>(rng.uniform() * static_cast<float>(frames));
        const float level = rng.range(0.03f, 0.08f);
        mixInto(out, birdCall(rng, sampleRate), start, level, true);
    }
    return out;
}

}  // namespace tp::synth
