// The cost of our own work inside Bullet's step, apart from the step: the
// joint projection pass and the angular speed bound, run on the game's
// projecting puppet. Only the backend has them as separate calls, so this
// figure reaches past the physics server's interface to the Bullet world.
#include "bench/physics/Interleave.h"
#include "engine/physics/bullet/BulletWorld.h"
#include "tests/engine/physics/TestRagdoll.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Engine;

// After every step the pass runs again, several times, on the state the
// step left (the same joints in the same poses, each already projected once,
// so the work is the pass's own and not the change it makes). Counters:
// "projection_us" and "clamp_us" per step, "x_step" the projection pass over
// the whole step measured in the same loop.
void BM_PhysicsProjectionPass(benchmark::State& state) {
    auto world = PhysicsWorld::Create();
    auto& backend = dynamic_cast<BulletPhysics::BulletWorld&>(*world);
    Testing::RagdollOptions options;
    options.canSleep = false;
    options.projection = true;
    Testing::BuildRagdoll(*world, options);
    for (int i = 0; i < 50; ++i) world->Step();
    constexpr int Steps = 25, Repeats = 40;
    double stepSeconds = 0, passSeconds = 0, clampSeconds = 0;
    for (auto _ : state) {
        double pass = 0;
        for (int i = 0; i < Steps; ++i) {
            const double start = Bench::ThreadSeconds();
            world->Step();
            const double stepped = Bench::ThreadSeconds();
            for (int r = 0; r < Repeats; ++r) backend.AfterIntegration();
            const double projected = Bench::ThreadSeconds();
            for (int r = 0; r < Repeats; ++r) backend.BeforeIntegration();
            const double clamped = Bench::ThreadSeconds();
            stepSeconds += stepped - start;
            pass += (projected - stepped) / Repeats;
            clampSeconds += (clamped - projected) / Repeats;
        }
        passSeconds += pass;
        state.SetIterationTime(pass / Steps);
    }
    const double steps = double(state.iterations()) * Steps;
    state.counters["projection_us"] = passSeconds / steps * 1e6;
    state.counters["clamp_us"] = clampSeconds / steps * 1e6;
    state.counters["x_step"] = passSeconds / stepSeconds;
}
// The time shown is the projection pass's per step.
BENCHMARK(BM_PhysicsProjectionPass)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);

}  // namespace
