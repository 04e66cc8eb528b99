/*
 * Measures what refilling a rope's curve costs per frame, first for one rope and then for a level
 * of 16, and fails a run whose loop allocates. Both benchmarks build their curves and a closed
 * path of 64 end points up front, then read the allocation counter, so setup stays out of the
 * count. Each iteration moves the rope ends one step along the path, and the counter is read again
 * after the loop.
 */
#include "bench/AllocationCounter.h"
#include "game/Catenary.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using Engine::Vector3;
using Tanglet::Catenary;

constexpr int kLevelRopePoints = 16;
constexpr int kRopesPerLevel = 16;
constexpr int kSwingFrames = 64;

// Attachment points of a body swinging under a rope anchored at the origin,
// one per frame, so every refill solves a fresh slack curve (world units).
std::array<Vector3, kSwingFrames> SwingPath(float phase) {
    std::array<Vector3, kSwingFrames> path{};
    for (int i = 0; i < kSwingFrames; ++i) {
        // Step 64 would land on step 0 again, so wrapping the frame index from 63 to 0 causes no
        // jump.
        const float angle = phase + 6.2831853f * static_cast<float>(i) / kSwingFrames;
        // x stays between 0.4 and 0.8, so the end never hangs straight below the anchor.
        path[i] = Vector3(0.6f + 0.2f * std::sin(angle), -1.1f + 0.1f * std::cos(angle), 0.25f * std::sin(2.0f * angle));
    }
    return path;
}

// The rope is 10 % longer than the farthest its end gets from the anchor:
// always on the general slack path.
float SlackLength(const std::array<Vector3, kSwingFrames>& path) {
    float longest = 0.0f;
    for (const Vector3& p : path) longest = std::max(longest, glm::length(p));
    return longest * 1.1f;
}

void ReportAllocations(benchmark::State& state, uint64_t before) {
    const uint64_t allocations = Bench::AllocationCount() - before;
    state.counters["heapAllocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("the per-frame refill allocated");
}

void BM_CatenaryUpdatePointsSlack16(benchmark::State& state) {
    Catenary catenary(kLevelRopePoints, Catenary::DividingType::X);
    const auto path = SwingPath(0.0f);
    const float length = SlackLength(path);
    const Vector3 anchor(0.0f);
    int frame = 0;

    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        catenary.UpdatePoints(anchor, path[frame], length);
        benchmark::DoNotOptimize(catenary.points().data());
        benchmark::ClobberMemory();
        frame = (frame + 1) % kSwingFrames;
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_CatenaryUpdatePointsSlack16);

// One frame of a level: every rope refills its curve once.
void BM_CatenaryUpdatePointsLevelFrame(benchmark::State& state) {
    struct RopeCase {
        Catenary catenary{kLevelRopePoints, Catenary::DividingType::X};
        Vector3 anchor;
        std::array<Vector3, kSwingFrames> path;
        float length;
    };
    std::vector<RopeCase> ropes(kRopesPerLevel);
    for (int r = 0; r < kRopesPerLevel; ++r) {
        RopeCase& rope = ropes[r];
        const float phase = 0.4f * static_cast<float>(r);
        // Anchors form a 4 x 4 grid, the integer division picking the row: rope 5 gets x = -0.15
        // and z = 0.2.
        rope.anchor = Vector3(0.3f * static_cast<float>(r % 4) - 0.45f, 2.0f, 0.2f * static_cast<float>(r / 4));
        rope.path = SwingPath(phase);
        for (Vector3& p : rope.path) p += rope.anchor;
        // The length is measured on a path around the origin, because SlackLength takes distances
        // from there and rope.path is already shifted by the anchor. Rope 7 gets a factor of 1.04
        // on top of the 1.1.
        rope.length = SlackLength(SwingPath(phase)) * (1.0f + 0.02f * static_cast<float>(r % 5));
    }
    int frame = 0;

    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        for (RopeCase& rope : ropes) {
            rope.catenary.UpdatePoints(rope.anchor, rope.path[frame], rope.length);
            benchmark::DoNotOptimize(rope.catenary.points().data());
        }
        benchmark::ClobberMemory();
        frame = (frame + 1) % kSwingFrames;
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_CatenaryUpdatePointsLevelFrame);

}  // namespace
