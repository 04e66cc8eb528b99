// Cost of physics through the component layer and the runtime's frame.
#include "engine/core/Runtime.h"
#include "tests/engine/physics/components/ComponentRagdoll.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Engine;

// One frame holding one fixed step (sync, simulation, write-back, trigger
// reports) of two awake component puppets hanging from 8 ropes each.
void BM_ComponentStepTwoPuppets(benchmark::State& state) {
    Runtime runtime;
    Testing::RagdollOptions options;
    options.ropeCount = 8;
    options.canSleep = false;
    options.origin = {-1.0f, 2.0f, 0.0f};
    Testing::BuildComponentRagdoll(options, "Left");
    options.origin = {1.0f, 2.0f, 0.0f};
    Testing::BuildComponentRagdoll(options, "Right");
    runtime.RunFrames(50, 0.02f);  // past the first settling
    for (auto _ : state) runtime.Frame(0.02f);
    state.counters["bodies"] = 22;
}
BENCHMARK(BM_ComponentStepTwoPuppets)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Simulated seconds per wall-clock second for one component puppet on 3 ropes
// run frame by frame through the runtime; the argument 1 lets it fall asleep
// as it does in play, 0 keeps it awake.
void BM_RuntimeRealtimeFactorOnePuppet(benchmark::State& state) {
    Runtime runtime;
    Testing::RagdollOptions options;
    options.canSleep = state.range(0) != 0;
    Testing::BuildComponentRagdoll(options);
    constexpr int Frames = 250;  // 5 s of game time per iteration
    for (auto _ : state) runtime.RunFrames(Frames, 0.02f);
    state.counters["simulated_s_per_s"] =
        benchmark::Counter(double(state.iterations()) * Frames * 0.02, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RuntimeRealtimeFactorOnePuppet)->ArgName("canSleep")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
