// The forest's background: wind through the trees (filtered noise in slow gusts), a rustle of
// leaves, and now and then a bird's call, at seeded random times.
//
// The clip fills exactly `frames` samples and loops without a seam: the gusts are periodic in
// the clip's length, the wind filter is warmed up on the clip's own end, and bird calls that
// run past the end come round to the start. Cost: a few operations per sample, about 10 ms for
// 30 s in an optimised build.
#pragma once

#include <cstddef>
#include <vector>

namespace tp::synth {

std::vector<float> forestAmbience(std::size_t frames, int sampleRate);

}  // namespace tp::synth
