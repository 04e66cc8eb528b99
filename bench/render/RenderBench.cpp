// Headless frame cost of a typical stage: two studios, a puppet of 11
// capsules and 10 spheres, 8 ropes and a little overlay.

#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/samples/StageSample.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct BenchContext {
    std::unique_ptr<Engine::Window> window;
    std::shared_ptr<Engine::Renderer> renderer;
    std::unique_ptr<Engine::Samples::StageSample> stage;
};

BenchContext& Context() {
    static BenchContext context = [] {
        Engine::Log::SetEchoLevel(Engine::LogLevel::Warning);
        BenchContext c;
        Engine::WindowSettings settings;
        settings.headless = true;
        c.window = Engine::Window::Create(settings);
        if (c.window) c.renderer = Engine::Renderer::Create(1080, 1920);
        if (c.renderer) c.stage = std::make_unique<Engine::Samples::StageSample>(c.renderer);
        return c;
    }();
    return context;
}

// Whole frames, waited for: args are screen width, height and MSAA samples.
void BM_RenderStageFrame(benchmark::State& state) {
    BenchContext& c = Context();
    if (!c.stage) {
        state.SkipWithError("no headless GL context");
        return;
    }
    c.renderer->SetScreenSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    c.renderer->SetPipelineSettings({2048, static_cast<int>(state.range(2)), 1.0f});
    Engine::RenderFrame frame;
    float time = 0;
    for (auto _ : state) {
        c.stage->Build(frame, time += 1.0f / 60.0f);
        c.renderer->Render(frame);
        c.renderer->Present(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        c.renderer->Finish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderStageFrame)
    ->Args({540, 960, 1})
    ->Args({540, 960, 4})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// CPU side only: building the frame and submitting it, without waiting for the GPU.
void BM_SubmitStageFrame(benchmark::State& state) {
    BenchContext& c = Context();
    if (!c.stage) {
        state.SkipWithError("no headless GL context");
        return;
    }
    c.renderer->SetScreenSize(540, 960);
    c.renderer->SetPipelineSettings({2048, 1, 1.0f});
    Engine::RenderFrame frame;
    float time = 0;
    for (auto _ : state) {
        c.stage->Build(frame, time += 1.0f / 60.0f);
        c.renderer->Render(frame);
        state.PauseTiming();
        c.renderer->Finish();  // keep the GPU queue from piling up into the next sample
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SubmitStageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
