/*
 * Makes a clip by looking up its name in a sorted, constant table and running the function found
 * there. The raw float samples are brought to the exact length, faded at the end unless the clip
 * loops, scaled so that their highest peak meets the table's level, and rounded to 16 bits. The
 * name queries read the same table, so they agree with what can be made.
 */
#include "backends/openal_audio/sound_synth.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

#include "backends/openal_audio/ambience_synth.h"
#include "backends/openal_audio/creature_synth.h"
#include "backends/openal_audio/effect_synth.h"
#include "backends/openal_audio/music_synth.h"
#include "backends/openal_audio/synth_dsp.h"

namespace tp {

namespace {

using Render = std::vector<float> (*)(std::size_t frames, int sampleRate);

struct Recipe {
    std::string_view name;
    Render render;
    float peak;  // of full scale: the clip's loudness against the others
    bool loops;
};

// Sorted by name. The music sits well under the effects, which must cut through it; the
// ambience is quieter still, a bed under everything.
constexpr std::array kRecipes = {
    Recipe{"ambience_forest", synth::forestAmbience, 0.35f, true},
    Recipe{"arrow", synth::arrowSound, 0.5f, false},
    Recipe{"bear_roar", synth::bearRoar, 0.85f, false},
    Recipe{"bite", synth::biteSound, 0.75f, false},
    Recipe{"boar_grunt", synth::boarGrunt, 0.75f, false},
    Recipe{"click", synth::clickSound, 0.5f, false},
    Recipe{"deer_call", synth::deerCall, 0.7f, false},
    Recipe{"footstep", synth::footstep, 0.45f, false},
    Recipe{"hare_squeak", synth::hareSqueak, 0.55f, false},
    Recipe{"hit", synth::hitSound, 0.8f, false},
    Recipe{"level_complete", synth::levelCompleteJingle, 0.7f, false},
    Recipe{"level_failed", synth::levelFailedJingle, 0.65f, false},
    Recipe{"level_select", synth::levelSelectSound, 0.55f, false},
    Recipe{"music_forest", synth::forestMusic, 0.5f, true},
    Recipe{"music_menu", synth::menuMusic, 0.5f, true},
    Recipe{"play_button", synth::playButtonSound, 0.6f, false},
    Recipe{"splash", synth::splashSound, 0.7f, false},
    Recipe{"super_attack", synth::superAttack, 0.9f, false},
    Recipe{"wolf_growl", synth::wolfGrowl, 0.8f, false},
    Recipe{"wolf_howl", synth::wolfHowl, 0.8f, false},
};

// The binary search relies on the table's order; a misplaced entry could become impossible to
// find. It yields the first name not below the one asked for, so "bird" lands on "bite" and the
// equality test rejects it.
const Recipe* findRecipe(std::string_view name) {
    auto it = std::lower_bound(kRecipes.begin(), kRecipes.end(), name,
                               [](const Recipe& r, std::string_view n) { return r.name < n; });
    return it != kRecipes.end() && it->name == name ? &*it : nullptr;
}

// The last few milliseconds of a one-shot fall smoothly to silence.
void fadeOutEnd(std::vector<float>& samples, int sampleRate) {
    // At 44100 Hz this is 529 samples, but at most a quarter of the clip: 1000 samples fade over
    // 250.
    const std::size_t fade =
        std::min(samples.size() / 4, static_cast<std::size_t>(0.012 * sampleRate));
    for (std::size_t i = 0; i < fade; ++i) {
        // Counts back from the last sample, so the factor is close to 0 at the very end, 0.5
        // halfway and close to 1 where the fade begins.
        const float u = static_cast<float>(i + 1) / static_cast<float>(fade + 1);
        samples[samples.size() - 1 - i] *= 0.5f - 0.5f * std::cos(0.5f * synth::kTwoPi * u);
    }
}

}  // namespace

std::size_t clipFrames(double seconds, int sampleRate) {
    // Rounding matters because a product that falls just short of a whole number would lose a
    // sample if cut off.
    return static_cast<std::size_t>(std::llround(seconds * sampleRate));
}

bool hasClipRecipe(std::string_view name) {
    return findRecipe(name) != nullptr;
}

bool isLoopingRecipe(std::string_view name) {
    const Recipe* recipe = findRecipe(name);
    return recipe != nullptr && recipe->loops;
}

std::vector<std::string_view> clipRecipeNames() {
    std::vector<std::string_view> names;
    for (const Recipe& recipe : kRecipes)
        names.push_back(recipe.name);
    return names;
}

std::optional<std::vector<std::int16_t>> synthesiseClip(std::string_view name, double seconds,
                                                        int sampleRate) {
    assert(std::isfinite(seconds) && seconds > 0 && sampleRate > 0);
    const Recipe* recipe = findRecipe(name);
    if (recipe == nullptr) return std::nullopt;
    // A very short clip can round to no samples: 0.00001 s at 44100 Hz is 0.44, which gives 0 and
    // is raised to 1.
    const std::size_t frames = std::max<std::size_t>(1, clipFrames(seconds, sampleRate));
    std::vector<float> samples = recipe->render(frames, sampleRate);
    // The loop below reads `frames` samples, so the length has to be settled here.
    synth::fitTo(samples, frames);
    // A loop is left alone, since a fade would be heard as a dip at each turn. Fading before the
    // peak is measured keeps the level right even if the loudest sample lies in the faded part.
    if (!recipe->loops) fadeOutEnd(samples, sampleRate);

    const float peak = synth::peakOf(samples);
    // A raw peak of 2.0 with a table level of 0.5 gives a gain of 0.25. Pure silence has peak 0
    // and gets gain 0, which avoids a division by zero.
    const float gain = peak > 0 ? recipe->peak / peak : 0.0f;
    std::vector<std::int16_t> pcm(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // The clamp keeps the result within 16 bits: full scale gives 32767.5 after rounding is
        // added, cut to 32767. A sample at 0.5 gives 16383.5 and becomes 16384.
        const float scaled = std::clamp(samples[i] * gain, -1.0f, 1.0f) * 32767.0f;
        // Rounded half away from zero, as lround would, without its cost per sample.
        pcm[i] = static_cast<std::int16_t>(scaled + (scaled >= 0 ? 0.5f : -0.5f));
    }
    return pcm;
}

}  // namespace tp
