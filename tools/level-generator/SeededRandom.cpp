/*
 * A small deterministic generator: a seed is expanded into four state words, Next steps them, and
 * the other draws are built on Next. The integer steps rely on unsigned wrap-around.
 */
#include "tools/level-generator/SeededRandom.h"

#include <cmath>

namespace Tanglet::Generator {

namespace {

// Advances `x` in place, so repeated calls walk along one sequence.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

SeededRandom::SeededRandom(uint64_t seed) {
    // Successive SplitMix values differ, so the state cannot be all zeros, from which Next would
    // never leave.
    for (uint64_t& s : _state) s = SplitMix(seed);
}

SeededRandom SeededRandom::Stream(uint64_t seed, uint64_t index) {
    uint64_t mixed = seed;
    const uint64_t a = SplitMix(mixed);
    uint64_t second = index ^ 0xD1B54A32D192ED03ull;
    return SeededRandom(a ^ SplitMix(second));
}

uint64_t SeededRandom::Next() {
    const uint64_t result = Rotl(_state[1] * 5, 7) * 9;
    const uint64_t t = _state[1] << 17;
    _state[2] ^= _state[0];
    _state[3] ^= _state[1];
    _state[1] ^= _state[2];
    _state[0] ^= _state[3];
    _state[2] ^= t;
    _state[3] = Rotl(_state[3], 45);
    return result;
}

// The top 24 bits fit a float exactly, so the result stays below 1.
float SeededRandom::Unit() { return float(Next() >> 40) * (1.0f / 16777216.0f); }

float SeededRandom::Uniform(float low, float high) { return low + (high - low) * Unit(); }

// Needs high >= low. From 1.2 to 1.75 by 0.05 gives 11 steps, hence 12 equally likely values.
float SeededRandom::OnGrid(double low, double high, double grid) {
    // Whole steps from `low`, so the ends are reachable; in doubles and
    // rounded to a micrometre, so the float is the one "1.35" reads as.
    const int steps = int(std::floor((high - low) / grid + 0.5));
    const double value = low + grid * double(Below(steps + 1));
    return float(std::round(value * 1.0e6) / 1.0e6);
}

// Scales the upper 32 bits to 0..n-1 without a division; n must be positive.
int SeededRandom::Below(int n) { return int(((Next() >> 32) * uint64_t(n)) >> 32); }

bool SeededRandom::Chance(float probability) { return Unit() < probability; }

size_t SeededRandom::Weighted(const float* weights, size_t count) {
    float total = 0.0f;
    for (size_t i = 0; i < count; ++i) total += weights[i];
    float pick = Unit() * total;
    for (size_t i = 0; i < count; ++i) {
        if (pick < weights[i]) return i;
        pick -= weights[i];
    }
    // Reached only when rounding leaves `pick` just past the last weight.
    return count - 1;
}

}  // namespace Tanglet::Generator
