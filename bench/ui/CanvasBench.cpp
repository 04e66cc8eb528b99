// A game screen's UI per frame: layout and draw-list building of one canvas,
// and the raycast of one pointer event. The game's screens hold a few dozen
// elements; 256 is a generous upper bound.

#include "bench/AllocationCounter.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Engine;
using namespace Engine::UI;

// Rows of panels, each with a few images, half of them filled gauges.
Canvas& BuildScreen(int elements) {
    // The caller must already hold a Runtime. The screen is as wide as the reference resolution
    // below but taller, 2400 against 1920.
    UiSystem::Current().SetScreenSize({1080, 2400});
    auto* root = new GameObject("Canvas");
    Canvas& canvas = root->AddComponent<Canvas>();
    CanvasScaler& scaler = root->AddComponent<CanvasScaler>();
    scaler.SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1080, 1920});
    GameObject* panel = nullptr;
    for (int i = 0; i < elements; ++i) {
        // Every eighth element opens a new panel, so 256 elements make 32 panels. As i = 0 opens
        // one too, panel is set before the first item needs it.
        if (i % 8 == 0) {
            panel = new GameObject("Panel", &root->GetTransform());
            RectTransform& r = panel->AddComponent<RectTransform>();
            // The anchors stretch the panel along the bottom edge of its parent. Panels are 100
            // high but only 60 apart, so neighbours overlap by 40.
            r.SetAnchorMin({0, 0});
            r.SetAnchorMax({1, 0});
            r.SetSizeDelta({0, 100});
            r.SetAnchoredPosition({0, static_cast<float>(i / 8) * 60.0f});
            panel->AddComponent<CanvasGroup>().SetAlpha(0.9f);
        }
        auto* go = new GameObject("Item", &panel->GetTransform());
        RectTransform& r = go->AddComponent<RectTransform>();
        r.SetSizeDelta({100, 80});
        // Eight items sit in a centred row from -420 to 420. They are 100 wide and 120 apart,
        // which leaves gaps of 20.
        r.SetAnchoredPosition({static_cast<float>(i % 8) * 120.0f - 420.0f, 0});
        UI::Image& image = go->AddComponent<UI::Image>();
        // Even items become gauges filled from 0.3 (i = 0) to 0.78 (i = 48), then over again.
        if (i % 2 == 0) {
            image.SetImageType(ImageType::Filled);
            image.SetFillAmount(0.3f + 0.01f * static_cast<float>(i % 50));
        }
    }
    return canvas;
}

void BM_CanvasRebuild(benchmark::State& state) {
    // A local runtime gives each call a screen of its own, as the library may call this function
    // several times while it settles the iteration count.
    Runtime runtime;
    BuildScreen(static_cast<int>(state.range(0)));
    UiSystem& ui = UiSystem::Current();
    ui.Rebuild();  // first pass sizes the buffers
    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        ui.Rebuild();
        benchmark::DoNotOptimize(ui.DrawLists().data());
    }
    state.counters["allocs/frame"] =
        static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CanvasRebuild)->Arg(32)->Arg(256);

void BM_PointerEventRaycast(benchmark::State& state) {
    Runtime runtime;
    BuildScreen(static_cast<int>(state.range(0)));
    // Lays the screen out once, ahead of the timed loop, so that the raycasts alone are measured.
    UiSystem::Current().Rebuild();
    EventSystem& events = EventSystem::Current();
    float x = 100;
    for (auto _ : state) {
        // Sweeps the pointer across the row in steps of 7, from 107 up to 1003, then back to 100,
        // so successive rays don't all hit the same spot.
        x = x > 1000 ? 100 : x + 7;
        benchmark::DoNotOptimize(events.Raycast({x, 200}));
    }
}
BENCHMARK(BM_PointerEventRaycast)->Arg(32)->Arg(256);

}  // namespace
