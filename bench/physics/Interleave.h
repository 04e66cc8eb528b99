#pragma once
// Times a benchmark's subject and its yardsticks (the raw-Bullet scene, the
// physics server) alternately in the same loop, so that a ratio between them
// holds on a busy machine whose speed drifts. The state's own timing covers
// the subject only.

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace Bench {

struct Yardstick {
    std::string counter;          // reported as subject time / yardstick time
    std::function<void()> batch;  // the same amount of simulation as the subject's batch
};

// CPU seconds of this thread: on a machine shared with other work the ratio
// stays meaningful where wall-clock time would not.
inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs `subject` once per benchmark iteration, each yardstick once after it,
// and sets the counters "x_<name>" and "allocs_per_batch" (heap allocations
// in the subject).
inline void Interleave(benchmark::State& state, const std::function<void()>& subject,
                       const std::vector<Yardstick>& yardsticks) {
    double subjectSeconds = 0;
    std::vector<double> seconds(yardsticks.size(), 0.0);
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = AllocationCount();
        const double start = ThreadSeconds();
        subject();
        subjectSeconds += ThreadSeconds() - start;
        allocations += AllocationCount() - before;
        state.PauseTiming();
        for (size_t i = 0; i < yardsticks.size(); ++i) {
            const double t = ThreadSeconds();
            yardsticks[i].batch();
            seconds[i] += ThreadSeconds() - t;
        }
        state.ResumeTiming();
    }
    for (size_t i = 0; i < yardsticks.size(); ++i)
        if (seconds[i] > 0) state.counters["x_" + yardsticks[i].counter] = subjectSeconds / seconds[i];
    state.counters["allocs_per_batch"] = double(allocations) / double(state.iterations());
}

}  // namespace Bench
