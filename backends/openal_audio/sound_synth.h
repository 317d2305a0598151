// Every sound of the game, made by code: the table of clip recipes by name and the step that
// turns a recipe's output into 16-bit mono PCM.
//
// A clip is made for a length in seconds (the game's clip table, content/sounds.json) and
// holds exactly clipFrames(seconds, rate) samples. Making a clip is deterministic: the same
// name, length and rate give the same bytes every time. Each recipe is normalised to its own
// peak level, always below full scale, so the sounds keep their balance against each other.
// Looping recipes (the music and the ambience) end where they begin: played as a loop they
// have no seam. One-shot recipes fade out over their last few milliseconds so a sound cut
// short by its length never ends on a click.
// Cost: proportional to the length; all the game's clips together take a few hundred
// milliseconds in an optimised build (see bench/sound_synth_bench.cpp). Thread-safe: no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tp {

// The rate every clip is made at, in samples per second.
inline constexpr int kSynthSampleRate = 44100;

// Samples in a clip of the given length: seconds * sampleRate, rounded to the nearest.
std::size_t clipFrames(double seconds, int sampleRate);

// True when there is a recipe for the clip's name.
bool hasClipRecipe(std::string_view name);
// True for the recipes made to loop (music and ambience); false for unknown names.
bool isLoopingRecipe(std::string_view name);
// Every clip name with a recipe, in alphabetical order.
std::vector<std::string_view> clipRecipeNames();

// The clip's samples, mono 16-bit, or nullopt when there is no recipe for the name.
// seconds must be finite and above 0, sampleRate above 0 (asserted: the device checks lengths
// when they are registered).
std::optional<std::vector<std::int16_t>> synthesiseClip(std::string_view name, double seconds,
                                                        int sampleRate = kSynthSampleRate);

}  // namespace tp
