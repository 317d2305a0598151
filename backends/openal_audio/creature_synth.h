// The animals' voices and the sounds of the fight: each a sweeping tone or a filtered noise
// shaped by an envelope, made from a seed so every run sounds the same.
//
// Each function fills exactly `frames` samples at sampleRate, laid out for the length the game
// lists for it (see content/sounds.json); other lengths cut the sound short or leave silence
// after it. Cost: under a millisecond per tenth of a second of sound in an optimised build.
#pragma once

#include <cstddef>
#include <vector>

namespace tp::synth {

// A long rising and falling howl with a slow vibrato (about 2.6 s).
std::vector<float> wolfHowl(std::size_t frames, int sampleRate);
// A low, rough, pulsing growl (about 1.2 s).
std::vector<float> wolfGrowl(std::size_t frames, int sampleRate);
// Two nasal falling bleats (about 0.9 s).
std::vector<float> deerCall(std::size_t frames, int sampleRate);
// Three short, low, snorting grunts (about 0.7 s).
std::vector<float> boarGrunt(std::size_t frames, int sampleRate);
// A thin high squeak that rises and falls (about 0.35 s).
std::vector<float> hareSqueak(std::size_t frames, int sampleRate);
// A deep, noisy, swelling roar (about 2 s).
std::vector<float> bearRoar(std::size_t frames, int sampleRate);
// A soft paw on the forest floor: a thud and a crackle of leaves (about 0.25 s).
std::vector<float> footstep(std::size_t frames, int sampleRate);
// A blow landing: a thump with a burst of noise (about 0.3 s).
std::vector<float> hitSound(std::size_t frames, int sampleRate);
// Jaws closing: two sharp snaps (about 0.3 s).
std::vector<float> biteSound(std::size_t frames, int sampleRate);
// Something landing in water: a falling wash of noise and droplets (about 0.8 s).
std::vector<float> splashSound(std::size_t frames, int sampleRate);
// The wolf's super attack: a rising charge, then a deep impact with a bright ring (about 1.2 s).
std::vector<float> superAttack(std::size_t frames, int sampleRate);

}  // namespace tp::synth
