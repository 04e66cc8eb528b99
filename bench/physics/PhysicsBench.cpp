// Cost of the physics step with hanging puppets.
#include "tests/engine/physics/TestRagdoll.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Engine;

// One fixed step of two awake puppets hanging from 8 ropes each.
void BM_PhysicsStepTwoPuppets(benchmark::State& state) {
    auto world = PhysicsWorld::Create();
    Testing::RagdollOptions options;
    options.ropeCount = 8;
    options.canSleep = false;
    options.origin = {-1.0f, 2.0f, 0.0f};
    Testing::BuildRagdoll(*world, options);
    options.origin = {1.0f, 2.0f, 0.0f};
    Testing::BuildRagdoll(*world, options);
    for (int i = 0; i < 50; ++i) world->Step();  // past the first settling
    for (auto _ : state) world->Step();
    state.counters["bodies"] = 22;
}
BENCHMARK(BM_PhysicsStepTwoPuppets)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Simulated seconds per wall-clock second for one puppet on 3 ropes; the
// argument 1 lets it fall asleep as it does in play, 0 keeps it awake.
void BM_PhysicsRealtimeFactorOnePuppet(benchmark::State& state) {
    auto world = PhysicsWorld::Create();
    Testing::RagdollOptions options;
    options.canSleep = state.range(0) != 0;
    Testing::BuildRagdoll(*world, options);
    constexpr int Steps = 250;  // 5 s of game time per iteration
    for (auto _ : state)
        for (int i = 0; i < Steps; ++i) world->Step();
    state.counters["simulated_s_per_s"] =
        benchmark::Counter(double(state.iterations()) * Steps * world->FixedStep(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PhysicsRealtimeFactorOnePuppet)->ArgName("canSleep")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
