// One awake puppet on 3 ropes (the physics benchmarks' scene), stepped at the
// fixed step, in a program of its own so that the same source runs natively
// and as wasm under node: scripts/web/figures runs both side by side and
// prints the ratio. Prints one line per round and the median:
//
//   puppet physics: round 1: 250 steps in 12.345 ms
//   puppet physics: median 12.300 ms per 250 steps (5 rounds)

#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/TestRagdoll.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    constexpr int kSteps = 250;  // 5 s of game time
    auto world = Engine::PhysicsWorld::Create();
    Engine::Testing::RagdollOptions options;
    options.canSleep = false;
    Engine::Testing::BuildRagdoll(*world, options);
    for (int i = 0; i < 50; ++i) world->Step();  // past the first settling
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) world->Step();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        times.push_back(ms);
        fmt::print("puppet physics: round {}: {} steps in {:.3f} ms\n", r + 1, kSteps, ms);
    }
    std::sort(times.begin(), times.end());
    fmt::print("puppet physics: median {:.3f} ms per {} steps ({} rounds)\n", times[times.size() / 2], kSteps, rounds);
    return 0;
}
