// Cost of physics through the component layer and the runtime's frame, with
// the ratio to the physics server running the same puppets in the same loop
// ("x_server") and to the raw-Bullet scene ("x_raw"), and the heap
// allocations the frames make.
#include "bench/physics/Interleave.h"
#include "bench/physics/RawBulletScene.h"
#include "engine/core/Runtime.h"
#include "tests/engine/physics/components/ComponentRagdoll.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Engine;
using Bench::RawBulletScene;
using Bench::RawJointClass;

// One frame holding one fixed step (sync, simulation, write-back, trigger
// reports) of two awake component puppets hanging from 8 ropes each.
void BM_ComponentStepTwoPuppets(benchmark::State& state) {
    auto server = PhysicsWorld::Create();
    RawBulletScene raw;
    Runtime runtime;
    Testing::RagdollOptions options;
    options.ropeCount = 8;
    options.canSleep = false;
    for (float x : {-1.0f, 1.0f}) {
        options.origin = {x, 2.0f, 0.0f};
        Testing::BuildComponentRagdoll(options, x < 0 ? "Left" : "Right");
        Testing::BuildRagdoll(*server, options);
        raw.AddPuppet(options, RawJointClass::Classic);
    }
    runtime.RunFrames(50, 0.02f);  // past the first settling
    for (int i = 0; i < 50; ++i) {
        server->Step();
        raw.Step();
    }
    Bench::Interleave(state, [&] { runtime.Frame(0.02f); },
                      {{"server", [&] { server->Step(); }}, {"raw", [&] { raw.Step(); }}});
    state.counters["bodies"] = 22;
}
BENCHMARK(BM_ComponentStepTwoPuppets)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Simulated seconds per wall-clock second for one component puppet on 3 ropes
// run frame by frame through the runtime; the argument 1 lets it fall asleep
// as it does in play, 0 keeps it awake.
void BM_RuntimeRealtimeFactorOnePuppet(benchmark::State& state) {
    const bool canSleep = state.range(0) != 0;
    auto server = PhysicsWorld::Create();
    RawBulletScene raw;
    Runtime runtime;
    Testing::RagdollOptions options;
    options.canSleep = canSleep;
    Testing::BuildComponentRagdoll(options);
    Testing::BuildRagdoll(*server, options);
    raw.AddPuppet(options, RawJointClass::Classic);
    // The first frame builds the joints; the figures are for the frames after it.
    runtime.Frame(0.02f);
    server->Step();
    raw.Step();
    constexpr int Frames = 250;  // 5 s of game time per iteration
    Bench::Interleave(state, [&] { runtime.RunFrames(Frames, 0.02f); },
                      {{"server", [&] { for (int i = 0; i < Frames; ++i) server->Step(); }},
                       {"raw", [&] { for (int i = 0; i < Frames; ++i) raw.Step(); }}});
    state.counters["simulated_s_per_s"] =
        benchmark::Counter(double(state.iterations()) * Frames * 0.02, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RuntimeRealtimeFactorOnePuppet)->ArgName("canSleep")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
