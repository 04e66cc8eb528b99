// Cost of the physics server's step with hanging puppets, each figure also
// given as a ratio to the same scene built with Bullet's API alone, measured
// in the same loop: "x_raw" against the raw scene on the joint class the
// server uses, "x_raw_spring2" against the raw scene on the spring-variant
// joints the server used before (two rows per limited axis).
#include "bench/physics/Interleave.h"
#include "bench/physics/RawBulletScene.h"
#include "tests/engine/physics/TestRagdoll.h"

#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>

namespace {

using namespace Engine;
using Bench::RawBulletScene;
using Bench::RawJointClass;

constexpr int SettleSteps = 50;  // past the first settling

Testing::RagdollOptions TwoPuppetOptions(float x) {
    Testing::RagdollOptions options;
    options.ropeCount = 8;
    options.canSleep = false;
    options.origin = {x, 2.0f, 0.0f};
    return options;
}

std::unique_ptr<RawBulletScene> RawTwoPuppets(RawJointClass joints) {
    auto scene = std::make_unique<RawBulletScene>();
    scene->AddPuppet(TwoPuppetOptions(-1.0f), joints);
    scene->AddPuppet(TwoPuppetOptions(1.0f), joints);
    for (int i = 0; i < SettleSteps; ++i) scene->Step();
    return scene;
}

std::unique_ptr<RawBulletScene> RawOnePuppet(bool canSleep, RawJointClass joints) {
    auto scene = std::make_unique<RawBulletScene>();
    Testing::RagdollOptions options;
    options.canSleep = canSleep;
    scene->AddPuppet(options, joints);
    return scene;
}

// The raw scene alone, on either joint class (0 spring variant, 1 classic).
void BM_RawBulletStepTwoPuppets(benchmark::State& state) {
    auto scene = RawTwoPuppets(state.range(0) ? RawJointClass::Classic : RawJointClass::Spring2);
    for (auto _ : state) scene->Step();
}
BENCHMARK(BM_RawBulletStepTwoPuppets)->ArgName("classic")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One fixed step of two awake puppets hanging from 8 ropes each.
void BM_PhysicsStepTwoPuppets(benchmark::State& state) {
    auto world = PhysicsWorld::Create();
    Testing::BuildRagdoll(*world, TwoPuppetOptions(-1.0f));
    Testing::BuildRagdoll(*world, TwoPuppetOptions(1.0f));
    for (int i = 0; i < SettleSteps; ++i) world->Step();
    auto raw = RawTwoPuppets(RawJointClass::Classic);
    auto spring2 = RawTwoPuppets(RawJointClass::Spring2);
    Bench::Interleave(state, [&] { world->Step(); },
                      {{"raw", [&] { raw->Step(); }}, {"raw_spring2", [&] { spring2->Step(); }}});
    state.counters["bodies"] = 22;
}
BENCHMARK(BM_PhysicsStepTwoPuppets)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Simulated seconds per wall-clock second for one puppet on 3 ropes; the
// argument canSleep 1 lets it fall asleep as it does in play, 0 keeps it
// awake; projection 1 has its joints project as the game's puppet does (the
// raw scene has no projection: its ratio is the whole cost of it).
void BM_PhysicsRealtimeFactorOnePuppet(benchmark::State& state) {
    const bool canSleep = state.range(0) != 0;
    auto world = PhysicsWorld::Create();
    Testing::RagdollOptions options;
    options.canSleep = canSleep;
    options.projection = state.range(1) != 0;
    Testing::BuildRagdoll(*world, options);
    auto raw = RawOnePuppet(canSleep, RawJointClass::Classic);
    auto spring2 = RawOnePuppet(canSleep, RawJointClass::Spring2);
    constexpr int Steps = 250;  // 5 s of game time per iteration
    auto steps = [](auto& stepper) {
        for (int i = 0; i < Steps; ++i) stepper.Step();
    };
    Bench::Interleave(state, [&] { steps(*world); },
                      {{"raw", [&] { steps(*raw); }}, {"raw_spring2", [&] { steps(*spring2); }}});
    state.counters["simulated_s_per_s"] =
        benchmark::Counter(double(state.iterations()) * Steps * world->FixedStep(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PhysicsRealtimeFactorOnePuppet)
    ->ArgNames({"canSleep", "projection"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// Not a timing: the state hash of the awake one-puppet world above after
// 50,000 steps, printed for each projection argument, so that a change meant
// to make the step cheaper can be shown to leave the simulation unchanged
// to the bit (compare the line before and after).
void BM_PhysicsStateAfterSteps(benchmark::State& state) {
    constexpr int Steps = 50000;
    uint64_t hash = 0;
    for (auto _ : state) {
        auto world = PhysicsWorld::Create();
        Testing::RagdollOptions options;
        options.canSleep = false;
        options.projection = state.range(0) != 0;
        Testing::BuildRagdoll(*world, options);
        for (int i = 0; i < Steps; ++i) world->Step();
        hash = world->StateHash();
    }
    std::printf("one awake puppet, projection %d: state hash after %d steps %016" PRIx64 "\n", int(state.range(0)),
                Steps, hash);
}
BENCHMARK(BM_PhysicsStateAfterSteps)->ArgName("projection")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
