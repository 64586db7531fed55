#pragma once

#include <cstdint>

namespace engine {

// A seedable source of pseudo-random numbers that gives the same sequence on every platform and
// standard library (xoshiro256** seeded through splitmix64, no std distributions). Main thread.
class Random {
  public:
    explicit Random(uint64_t seed);

    // The current runtime's source; seeded from the system's entropy until a front-end seeds it.
    static Random& Default();

    // Restarts the sequence and logs "Random seed: N", so a run can be replayed.
    void Seed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    uint64_t NextUInt64();
    // Uniform in [minInclusive, maxExclusive); an empty range gives minInclusive.
    int Range(int minInclusive, int maxExclusive);
    // Uniform between min and max; either end may be reached through rounding.
    float Range(float min, float max);
    // Uniform in [0, 1).
    float Value();

  private:
    void Reset(uint64_t seed);

    uint64_t seed_ = 0;
    uint64_t state_[4] = {};
};

}  // namespace engine
