// The game's two music loops, composed by code: a four-chord progression played by a soft
// pad, a bass, a picked arpeggio and a melody drawn from a pentatonic scale with a seeded
// random walk, in four-bar phrases.
//
// Each piece fills exactly `frames` samples and loops without a seam: the notes and echoes
// that ring past the end come round to the start. The tempo is stretched a little so that a
// whole number of bars fits the length. Cost: each distinct note is rendered once and mixed in
// as often as it is played, so a minute of music takes a few tens of milliseconds.
#pragma once

#include <cstddef>
#include <vector>

namespace tp::synth {

// Calm and airy, for the levels in the forest: D major, about 96 beats a minute.
std::vector<float> forestMusic(std::size_t frames, int sampleRate);
// Slower and warmer, for the menus: A minor, about 75 beats a minute, bell melody.
std::vector<float> menuMusic(std::size_t frames, int sampleRate);

}  // namespace tp::synth
