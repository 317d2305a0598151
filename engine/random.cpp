/*
 * Produces a repeatable stream of numbers: one seed is expanded into four state words, and every
 * kind of draw advances them through next(). An added or dropped draw therefore shifts all later
 * results.
 */
#include "engine/random.h"

namespace tp {
namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    // x advances with each call, so reseed() gets four different words and never the all-zero
    // state, from which next() could not escape.
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::reseed(std::uint64_t seed) {
    for (auto& s : s_)
        s = splitmix(seed);
}

// xoshiro256**: small, fast and identical on every platform, unlike std:: distributions.
std::uint64_t Random::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

double Random::uniform() {
    // The top 53 bits fill a double exactly, so the largest result stays just below 1.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

float Random::range(float min, float max) {
    return min + static_cast<float>(uniform()) * (max - min);
}

int Random::rangeInclusive(int min, int max) {
    if (max <= min) return min;
    // Computed in 64 bits because the full int range holds 2^32 values.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
    return static_cast<int>(min + static_cast<std::int64_t>(next() % span));
}

Random& rng() {
    static Random instance;
    return instance;
}

}  // namespace tp
