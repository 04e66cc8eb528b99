// My Room over the running game: the scene "Main" at 1080 x 1920 on the
// result screen of its first level, drawn offscreen every frame at the fixed
// 1/60 s step.
//
// BM_MyRoomOpenClose: from the My Room button to the first frame that shows
// the introduction (the scene read off the main thread, its objects made,
// the room prepared), then from the back button until the scene is gone.
// Counters: open_frames, open_ms, close_frames, close_ms (per visit) and
// first_frame_max_ms (the slowest frame of the first visit, which reads the
// files) and frame_max_ms (the slowest frame of the later visits), wall time
// with the GL driver's drawing; frame_max_cpu_ms, the slowest frame's
// main-thread CPU time.
//
// BM_MyRoomSwingFrame: one frame in the room while the camera swings and
// nothing else moves. Counters: cpu_ms (main-thread CPU per frame),
// allocations (heap allocations per frame),
// game_alone_allocations (the same frame of the result screen without the room).

#include "bench/AllocationCounter.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/platform/UiBridge.h"
#include "engine/render/Screen.h"
#include "game/GameManager.h"
#include "game/PlayData.h"
#include "game/myroom/MyRoomManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;
using Tanglet::GameManager;
using Tanglet::MyRoomManager;

constexpr float kStep = 1.0f / 60.0f;

// The game on its result screen, with a runtime and a data folder of its own.
struct GameOnResult {
    std::filesystem::path data = std::filesystem::temp_directory_path() / "tanglet-myroom-bench";
    Application app;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<UI::UiBridge> bridge;  // the interface drawn, as in the program
    GameManager* gm = nullptr;

    bool Start() {
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        Application::SetCurrent(&app);
        app.SetPersistentDataPath(data.string());
        PreferenceStore::Open(data);
        Tanglet::PlayData::ResetFilePath();
        runtime = std::make_unique<Runtime>();
        Log::SetEcho(false);
        Screen::SetDevice({1080, 1920, 420.0f, {0, 0, 1080, 1920}});
        WindowSettings window;
        window.headless = true;
        if (!PlatformSystem::Current().OpenWindow(window)) return false;
        bridge = std::make_unique<UI::UiBridge>();
        Scene* scene = SceneManager::LoadScene("Main");
        if (!scene) return false;
        SceneManager::SetActiveScene(scene);
        for (GameObject* root : scene->GetRootGameObjects())
            if (!gm) gm = root->GetComponentInChildren<GameManager>();
        if (!gm) return false;
        for (int i = 0; i < 60; ++i) runtime->Frame(kStep);
        gm->OnLevelComplete();
        for (int i = 0; i < 240 && gm->GetState() != GameManager::State::Result; ++i) runtime->Frame(kStep);
        return gm->GetState() == GameManager::State::Result;
    }
    ~GameOnResult() {
        bridge.reset();
        runtime.reset();
        PreferenceStore::Close();
        Application::SetCurrent(nullptr);
        Log::SetEcho(true);
        std::filesystem::remove_all(data);
    }
    // Wall milliseconds of one frame; its main-thread CPU milliseconds (the
    // game, the framework and the render submission, without the GL
    // driver's rasteriser threads) go to lastCpuMs.
    double lastCpuMs = 0;
    static double ThreadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    }
    double FrameMs() {
        const double cpu = ThreadCpuMs();
        const auto start = Clock::now();
        runtime->Frame(kStep);
        lastCpuMs = ThreadCpuMs() - cpu;
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
};

void BM_MyRoomOpenClose(benchmark::State& state) {
    GameOnResult game;
    if (!game.Start()) {
        state.SkipWithError("the scene Main did not reach its result screen");
        return;
    }
    double worst = 0, firstWorst = 0, openMs = 0, closeMs = 0, worstCpu = 0;
    long openFrames = 0, closeFrames = 0, visits = 0;
    for (auto _ : state) {
        const auto pressed = Clock::now();
        game.gm->OnMyRoomButton();
        MyRoomManager* room = nullptr;
        for (int i = 0; i < 120; ++i) {
            worst = std::max(worst, game.FrameMs());
            worstCpu = std::max(worstCpu, game.lastCpuMs);
            ++openFrames;
            room = game.gm->MyRoom();
            if (room && room->IntroductionGroup() && room->IntroductionGroup()->Alpha() > 0.0f) break;
        }
        openMs += std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
        if (!room) {
            state.SkipWithError("My Room did not open");
            return;
        }
        const auto back = Clock::now();
        Ref<MyRoomManager> leaving = room;
        room->OnBackButton();
        // The game shows again at once; the room's objects go at the end of a frame.
        for (int i = 0; i < 120 && (i == 0 || leaving); ++i) {
            worst = std::max(worst, game.FrameMs());
            worstCpu = std::max(worstCpu, game.lastCpuMs);
            ++closeFrames;
        }
        closeMs += std::chrono::duration<double, std::milli>(Clock::now() - back).count();
        ++visits;
        if (visits == 1) {
            firstWorst = worst;
            worst = 0;
        }
    }
    const double n = visits ? static_cast<double>(visits) : 1.0;
    state.counters["open_frames"] = static_cast<double>(openFrames) / n;
    state.counters["open_ms"] = openMs / n;
    state.counters["close_frames"] = static_cast<double>(closeFrames) / n;
    state.counters["close_ms"] = closeMs / n;
    state.counters["first_frame_max_ms"] = firstWorst;
    state.counters["frame_max_ms"] = worst;
    state.counters["frame_max_cpu_ms"] = worstCpu;  // every visit, the first included
}
BENCHMARK(BM_MyRoomOpenClose)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_MyRoomSwingFrame(benchmark::State& state) {
    GameOnResult game;
    if (!game.Start()) {
        state.SkipWithError("the scene Main did not reach its result screen");
        return;
    }
    // The result screen's own frame first, for comparison.
    for (int i = 0; i < 30; ++i) game.runtime->Frame(kStep);
    Bench::StartAllocationTrace("result screen frame");
    const uint64_t aloneStart = Bench::AllocationCount();
    for (int i = 0; i < 100; ++i) game.runtime->Frame(kStep);
    const uint64_t gameAlone = (Bench::AllocationCount() - aloneStart) / 100;
    Bench::StopAllocationTrace();
    game.gm->OnMyRoomButton();
    for (int i = 0; i < 120 && !game.gm->MyRoom(); ++i) game.runtime->Frame(kStep);
    MyRoomManager* room = game.gm->MyRoom();
    if (!room) {
        state.SkipWithError("My Room did not open");
        return;
    }
    // Past the introduction and a few seconds into the swing.
    for (int i = 0; i < 240; ++i) game.runtime->Frame(kStep);
    const uint64_t before = Bench::AllocationCount();
    long frames = 0;
    double cpu = 0;
    for (auto _ : state) {
        game.FrameMs();
        cpu += game.lastCpuMs;
        ++frames;
    }
    state.counters["cpu_ms"] = frames ? cpu / static_cast<double>(frames) : 0.0;
    const uint64_t allocations = Bench::AllocationCount() - before;
    Bench::StartAllocationTrace("room swing frame");
    game.runtime->RunFrames(10, kStep);
    Bench::StopAllocationTrace();
    state.counters["allocations"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["game_alone_allocations"] = static_cast<double>(gameAlone);
    state.counters["yaw"] = room->Camera() ? room->Camera()->RotationY() : 0.0;
}
BENCHMARK(BM_MyRoomSwingFrame)->Unit(benchmark::kMillisecond);

}  // namespace
