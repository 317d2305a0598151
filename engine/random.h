// The game's random numbers: one seeded generator for the whole run, so a seed and an input
// script reproduce a run exactly. Main thread only.
#pragma once

#include <cstdint>

namespace tp {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint64_t next();
    // Uniform in [0, 1).
    double uniform();
    // Uniform float in [min, max).
    float range(float min, float max);
    // Uniform integer in [min, max], both ends included.
    int rangeInclusive(int min, int max);

  private:
    std::uint64_t s_[4];
};

// The process-wide generator, seeded by the app from --seed.
Random& rng();

}  // namespace tp
