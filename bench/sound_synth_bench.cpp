// What it costs to synthesise the game's sounds: every clip of content/sounds.json at its
// listed length (the start-up cost of the OpenAL device), and each clip alone.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "backends/openal_audio/sound_synth.h"

namespace {

// Maps clip name to length in seconds, sorted by name. A file that can't be opened or parsed, or
// that has no "clips", ends in an exception from the JSON library.
std::map<std::string, double> gameClips() {
    std::ifstream in(std::string(TP_CONTENT_DIR) + "/sounds.json");
    const nlohmann::json doc = nlohmann::json::parse(in);
    std::map<std::string, double> clips;
    for (const auto& [name, seconds] : doc.at("clips").items())
        clips[name] = seconds.get<double>();
    return clips;
}

void BM_AllGameClips(benchmark::State& state) {
    const auto clips = gameClips();
    // Total length of sound made per iteration. Set against the time, it gives the speed: 60 clip
    // seconds in 300 ms is 200 times real time.
    double seconds = 0;
    for (const auto& [name, length] : clips)
        seconds += length;
    for (auto _ : state) {
        for (const auto& [name, length] : clips)
            benchmark::DoNotOptimize(tp::synthesiseClip(name, length));
    }
    state.counters["clip_seconds"] = seconds;
}
BENCHMARK(BM_AllGameClips)->Unit(benchmark::kMillisecond);

void BM_OneClip(benchmark::State& state, std::string name) {
    // Looked up before the loop, so reading the file is not timed. A name missing from the file
    // throws.
    const double length = gameClips().at(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::synthesiseClip(name, length));
    state.counters["clip_seconds"] = length;
}
// The second argument only labels the benchmark in the output; the string after it is the clip
// name passed in.
BENCHMARK_CAPTURE(BM_OneClip, music_forest, std::string("music_forest"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneClip, music_menu, std::string("music_menu"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneClip, ambience_forest, std::string("ambience_forest"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneClip, wolf_howl, std::string("wolf_howl"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneClip, level_complete, std::string("level_complete"))
    ->Unit(benchmark::kMillisecond);

}  // namespace
