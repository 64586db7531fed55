/*
 * Produces repeatable pseudo-random numbers with the xoshiro256** generator. Reset expands one
 * seed into its state through SplitMix64, and Value and both Range overloads draw from the single
 * sequence that NextUInt64 advances.
 */
#include "engine/random.h"

#include <string>

#include "engine/log.h"
#include "engine/runtime.h"

namespace engine {
namespace {

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

Random::Random(uint64_t seed) {
    Reset(seed);
}

Random& Random::Default() {
    return Runtime::Current().random();
}

void Random::Seed(uint64_t seed) {
    Reset(seed);
    Log::Info("Random seed: " + std::to_string(seed));
}

// SplitMix64 advances x on each call and maps distinct inputs to distinct outputs, so even seed 0
// cannot give the all-zero state, from which the generator would never leave zero.
void Random::Reset(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    for (uint64_t& s : state_)
        s = SplitMix64(x);
}

uint64_t Random::NextUInt64() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits because the span of two ints can exceed an int: from -2 to 2147483647 it
    // is 2147483649.
    const uint64_t span = static_cast<uint64_t>(int64_t{maxExclusive} - minInclusive);
    // Rejecting the top partial block keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t x = NextUInt64();
    while (x >= limit)
        x = NextUInt64();
    return static_cast<int>(int64_t{minInclusive} + static_cast<int64_t>(x % span));
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

// Ranges from 0 to 1 - 2^-24, so 1 is never returned.
float Random::Value() {
    // The top 24 bits fill a float's mantissa exactly.
    return static_cast<float>(NextUInt64() >> 40) * 0x1.0p-24f;
}

}  // namespace engine
