#pragma once
// The generator's own random numbers: xoshiro256** seeded through
// SplitMix64, with every derived value (floats, ranges, picks) computed here
// by plain integer and float arithmetic. The standard library's
// distributions are left alone on purpose: their output is not specified
// and differs between standard libraries, and a seed must give the same
// levels wherever it runs.

#include <cstddef>
#include <cstdint>

namespace Tanglet::Generator {

class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed);
    // An independent stream per (seed, index): candidate i of a seed is the
    // same whatever came before it and however many workers share the run.
    static SeededRandom Stream(uint64_t seed, uint64_t index);

    uint64_t Next();
    // [0, 1) on a 2^-24 grid: every value exact in a float.
    float Unit();
    float Uniform(float low, float high);
    // Uniform on [low, high] and then rounded to a multiple of `grid` (a
    // designer's round numbers: 0.05 m, 5 degrees).
    float OnGrid(double low, double high, double grid);
    // 0 ... n - 1 (n > 0).
    int Below(int n);
    bool Chance(float probability);
    // Index drawn with the given weights (all >= 0, some > 0).
    size_t Weighted(const float* weights, size_t count);

private:
    uint64_t _state[4];
};

}  // namespace Tanglet::Generator
