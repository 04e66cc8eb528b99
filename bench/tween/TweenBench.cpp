// Tween advance cost and the steady-state heap traffic of a frame's task and
// tween steps.

#include "bench/AllocationCounter.h"
#include "engine/core/Object.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Waits.h"
#include "engine/tween/TweenManager.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The single owner that the benchmarks link their tweens to, and start their tasks with where they
// have any. Both benchmarks declare it first, so it is destroyed last and outlives the manager and
// scheduler holding its handle.
class BenchObject final : public Engine::Object {
public:
    const std::string& Name() const override { return _name; }
    void SetName(std::string name) override { _name = std::move(name); }
    // Constant, so the punches linked with PauseOnDisableRestartOnEnable have no disabled spell to
    // react to.
    bool IsActiveForLinks() const override { return true; }

private:
    std::string _name = "linked";
};

// A mix of what a level keeps running: moves, colour blinks, rotations and
// pulses, all endless so that the set stays the same.
void MakeTweens(Engine::TweenManager& tweens, int count, std::vector<Engine::Vector3>& positions,
                std::vector<Engine::Color>& colours, std::vector<Engine::Quaternion>& rotations,
                Engine::ObjectHandle link) {
    using namespace Engine;
    // Size the vectors before any tween is made: the closures below keep raw pointers to their
    // elements, so growing a vector later would leave them dangling.
    positions.assign(static_cast<size_t>(count), Vector3(0.0f));
    colours.assign(static_cast<size_t>(count), Color::White());
    rotations.assign(static_cast<size_t>(count), Math::Identity());
    tweens.Reserve(static_cast<size_t>(count) + 16);
    for (int i = 0; i < count; ++i) {
        Vector3* p = &positions[static_cast<size_t>(i)];
        Color* c = &colours[static_cast<size_t>(i)];
        Quaternion* q = &rotations[static_cast<size_t>(i)];
        // Durations run from 0.5 to 0.999 s, so loop ends spread over many frames instead of
        // landing together. Tween 1234 gets 1234 % 500 = 234, hence 0.734 s.
        const float duration = 0.5f + 0.001f * static_cast<float>(i % 500);
        // An even split of the four kinds: 1,000 tweens give 250 of each.
        switch (i % 4) {
            case 0:
                tweens.To([p] { return *p; }, [p](const Vector3& v) { *p = v; }, Vector3(1, 2, 3), duration)
                    .SetLoops(-1, LoopType::Yoyo)
                    .SetEase(Ease::InOutQuad)
                    .SetLink(link);
                break;
            case 1:
                tweens.To([c] { return *c; }, [c](const Color& v) { *c = v; }, Color::Red(), duration)
                    .SetLoops(-1, LoopType::Yoyo)
                    .SetLink(link);
                break;
            case 2:
                tweens.ToRotation([q] { return *q; }, [q](const Quaternion& v) { *q = v; }, Vector3(0, 90, 0), duration)
                    .SetLoops(-1)
                    .SetLink(link);
                break;
            default:
                // Shares the positions vector with case 0 but uses indices 3, 7, 11 and so on, so
                // no two tweens write the same element.
                tweens.Punch([p] { return *p; }, [p](const Vector3& v) { *p = v; }, Vector3(0.1f), duration, 1, 1)
                    .SetLoops(-1)
                    .SetLink(link, LinkBehaviour::PauseOnDisableRestartOnEnable);
                break;
        }
    }
}

void BM_AdvanceRunningTweens(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BenchObject owner;
    Engine::TweenManager tweens;
    std::vector<Engine::Vector3> positions;
    std::vector<Engine::Color> colours;
    std::vector<Engine::Quaternion> rotations;
    MakeTweens(tweens, count, positions, colours, rotations, owner.Handle());
    tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);  // start values read
    for (auto _ : state) tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(positions.data());
    // Counts tweens, not frames, so the reported rate is per tween: one iteration adds 10,000
    // items.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AdvanceRunningTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Goes through four kinds of wait per turn and never returns, so the number of tasks stays
// constant. The coroutine keeps only a reference to the counter, which must stay alive while the
// task can still be resumed.
Engine::Task Waiter(int& counter) {
    Engine::WaitForSeconds pause{0.05f};
    while (true) {
        co_await Engine::NextFrame{};
        co_await pause;
        // Holds from the start, since the counter begins at 0 and only goes up; the wait is here
        // for the cost of its predicate, not to block.
        co_await Engine::WaitUntil{[&counter] { return counter >= 0; }};
        co_await Engine::EndOfFrame{};
        ++counter;
    }
}

// Heap allocations per steady-state frame (task step, tween step, end of
// frame) with 1,000 running tweens and 1,000 waiting tasks; must be 0.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    BenchObject owner;
    Engine::TweenManager tweens;
    Engine::TaskScheduler scheduler;
    std::vector<Engine::Vector3> positions;
    std::vector<Engine::Color> colours;
    std::vector<Engine::Quaternion> rotations;
    MakeTweens(tweens, 1000, positions, colours, rotations, owner.Handle());
    int counter = 0;
    scheduler.Reserve(1000);
    for (int i = 0; i < 1000; ++i) scheduler.Start(owner.Handle(), Waiter(counter));
    uint64_t frame = 0;
    auto runFrame = [&] {
        ++frame;
        // Time is computed from the frame number rather than summed, so it gathers no rounding
        // drift: frame 3 is at 0.05 s, one full pause of a Waiter.
        scheduler.ResumeFrame(frame, frame / 60.0, frame / 60.0);
        tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);
        // Comes last because a Waiter raises the counter only after its end-of-frame wait.
        scheduler.ResumeEndOfFrame();
    };
    for (int i = 0; i < 10; ++i) runFrame();  // warm up
    // Read after the warm-up, so allocations made by the setup and the first ten frames stay out
    // of the figure.
    const uint64_t before = Bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        runFrame();
        ++frames;
    }
    const uint64_t after = Bench::AllocationCount();
    // Divided as doubles so that a rare allocation still shows: 5 over 1,000 frames gives 0.005.
    state.counters["allocations_per_frame"] =
        frames > 0 ? static_cast<double>(after - before) / static_cast<double>(frames) : 0.0;
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace
