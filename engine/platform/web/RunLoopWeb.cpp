// The browser's side of RunLoop::Run: the page owns the loop, so each frame
// is one call from its animation-frame callback (no busy loop, no blocking
// wait: the browser presents the canvas when the callback returns). Run
// returns at once; `finished` runs after the last frame. The frames' own
// CPU time and heap allocations are kept for the page (Module.frameFigures).

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/RunLoop.h"
#include "engine/platform/web/Browser.h"

#include <emscripten.h>

#include <algorithm>
#include <array>

namespace Engine {

namespace Web {

namespace {

AllocationCounter g_allocations = nullptr;

// The last second's frames, reported to the page once a second.
struct FrameFigures {
    static constexpr int kWindow = 60;
    std::array<double, kWindow> milliseconds{};
    std::array<uint64_t, kWindow> allocations{};
    int count = 0;
    uint64_t frames = 0;

    void Add(double ms, uint64_t allocated) {
        milliseconds[static_cast<size_t>(count)] = ms;
        allocations[static_cast<size_t>(count)] = allocated;
        ++frames;
        if (++count < kWindow) return;
        count = 0;
        std::array<double, kWindow> sorted = milliseconds;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        uint64_t allocatedSum = 0;
        for (int i = 0; i < kWindow; ++i) {
            sum += milliseconds[static_cast<size_t>(i)];
            allocatedSum += allocations[static_cast<size_t>(i)];
        }
        // The object's commas sit inside parentheses, out of the macro's way.
        EM_ASM(
            {
                Module.frameFigures = ({frames : $0, meanMs : $1, medianMs : $2, maxMs : $3, allocations : $4, counted : $5, window : $6});
            },
            static_cast<double>(frames), sum / kWindow, sorted[kWindow / 2], sorted[kWindow - 1],
            static_cast<double>(allocatedSum), g_allocations ? 1 : 0, kWindow);
    }
};

struct Host {
    RunLoop* loop = nullptr;
    std::function<void()> finished;
    bool reportedFirst = false;
    FrameFigures figures;
};

Host g_host;

void Step(void*) {
    Host& host = g_host;
    const uint64_t allocatedBefore = g_allocations ? g_allocations() : 0;
    const double started = emscripten_get_now();
    const bool more = host.loop->Frame();
    const double ms = emscripten_get_now() - started;
    // The delta this frame stepped, for a page that asks for the sequence
    // (Module.frameDeltas an array), to set beside the desktop game's runs.
    EM_ASM({ if (Module.frameDeltas) Module.frameDeltas.push($0); }, static_cast<double>(Time::UnscaledDeltaTime()));
    host.figures.Add(ms, g_allocations ? g_allocations() - allocatedBefore : 0);
    if (!host.reportedFirst) {
        host.reportedFirst = true;
        ReportFirstFrame();
    }
    if (!more) {
        emscripten_cancel_main_loop();
        Log::Info("RunLoop: the run is over after {} frames", host.loop->Frames());
        if (host.finished) host.finished();
    }
}

}  // namespace

void SetAllocationCounter(AllocationCounter counter) { g_allocations = counter; }

}  // namespace Web

void RunLoop::Run(const std::function<void()>& finished) {
    Web::g_host.loop = this;
    Web::g_host.finished = finished;
    // 0 frames per second: every animation frame the browser gives; the
    // delta follows the wall clock unless the settings fix it.
    emscripten_set_main_loop_arg(&Web::Step, nullptr, 0, 0);
}

}  // namespace Engine
