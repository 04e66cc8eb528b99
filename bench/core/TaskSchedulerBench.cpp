// Frame-task resumption cost: 10,000 tasks each waiting one frame.

#include "engine/core/Object.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Waits.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

class BenchOwner final : public Engine::Object {
public:
    const std::string& Name() const override { return _name; }
    void SetName(std::string name) override { _name = std::move(name); }
    bool IsActiveForLinks() const override { return true; }

private:
    std::string _name = "owner";
};

// The loop has no exit, so a started task stays suspended between frames and each resumption costs
// one increment plus a new wait.
Engine::Task EveryFrame(int& counter) {
    while (true) {
        co_await Engine::NextFrame{};
        ++counter;
    }
}

void BM_ResumeTasksWaitingOneFrame(benchmark::State& state) {
    const int tasks = static_cast<int>(state.range(0));
    BenchOwner owner;
    Engine::TaskScheduler scheduler;
    scheduler.Reserve(static_cast<size_t>(tasks));
    int counter = 0;
    for (int i = 0; i < tasks; ++i) scheduler.Start(owner.Handle(), EveryFrame(counter));
    uint64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        // The frame number and both times advance together at 60 steps a second: pass 1 gives 1/60
        // s, pass 60 gives 1.0 s.
        scheduler.ResumeFrame(frame, frame / 60.0, frame / 60.0);
        scheduler.ResumeEndOfFrame();
    }
    benchmark::DoNotOptimize(counter);
    // One pass counts as one item per task, so 100 passes over 10000 tasks report 1,000,000 items.
    state.SetItemsProcessed(state.iterations() * tasks);
}
BENCHMARK(BM_ResumeTasksWaitingOneFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
