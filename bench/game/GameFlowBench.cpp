// The game as a whole, headless on the scene "Main" at 1080 x 1920: the cold
// start split up to the first frame in Playing, the steady frame while a
// level is played (frames not drawn: the GL driver's work is left out) with
// its heap allocations, and the player bot over the eight levels of
// Gimmick_50 with the simulated seconds per wall second.

#include "bench/AllocationCounter.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameFingerprint.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/platform/UiBridge.h"
#include "game/GameManager.h"
#include "game/session/GameSession.h"
#include "game/GoalImageMaker.h"
#include "game/PlayData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;

std::filesystem::path FreshFolder(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / (std::string("tanglet-bench-") + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Milliseconds since the process started (the kernel's start time has the
// resolution of a clock tick, 10 ms), or -1 when it cannot be read.
double MsSinceProcessStart() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char buffer[1024] = {};
    const size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    // Field 22 (start time in ticks since boot) counts from the end of the
    // command name, which may hold spaces.
    const char* p = std::strrchr(buffer, ')');
    if (!p) return -1;
    unsigned long long start = 0;
    int field = 2;
    for (const char* q = p + 1; *q && field < 22; ++q)
        if (*q == ' ' && ++field == 22) start = std::strtoull(q + 1, nullptr, 10);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - static_cast<double>(start) / ticks) *
           1000.0;
}

// Taken while the program's own static objects are made: the shared
// libraries are loaded, relocated and initialised by then.
const double g_librariesMs = MsSinceProcessStart();

// One game from a first launch: window (offscreen), scene, first frame.
struct Game {
    Application app;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<UI::UiBridge> bridge;
    Tanglet::GameManager* gm = nullptr;
    double contextMs = 0, resourcesMs = 0, firstLevelMs = 0, firstDrawMs = 0;

    explicit Game(const char* folder) {
        Application::SetCurrent(&app);
        app.SetPersistentDataPath(FreshFolder(folder).string());
        Tanglet::PlayData::ResetFilePath();
        PreferenceStore::Open(app.PersistentDataPath());
        const auto t0 = Clock::now();
        runtime = std::make_unique<Runtime>();
        Tanglet::GameSession::PrefetchFirstFrame();  // as the program does
        Screen::SetDevice({1080, 1920, 420.0f, {0, 0, 1080, 1920}});
        bridge = std::make_unique<UI::UiBridge>();
        WindowSettings window;
        window.headless = true;
        PlatformSystem::Current().OpenWindow(window);
        RenderSystem::Current().SetDrawingFrames(false);
        const auto t1 = Clock::now();
        Scene* scene = SceneManager::LoadScene("Main");
        if (scene) {
            SceneManager::SetActiveScene(scene);
            for (GameObject* root : scene->GetRootGameObjects())
                if (!gm) gm = root->GetComponentInChildren<Tanglet::GameManager>(true);
        }
        const auto t2 = Clock::now();
        runtime->Frame(1.0f / 60.0f);  // Main starts: the first level and its goal image
        const auto t3 = Clock::now();
        // The first frame on screen: the level, the studio and the interface drawn.
        RenderSystem::Current().RenderNow();
        if (Renderer* r = RenderSystem::Current().GetRenderer()) r->Finish();
        const auto t4 = Clock::now();
        contextMs = Ms(t0, t1);
        resourcesMs = Ms(t1, t2);
        firstLevelMs = Ms(t2, t3);
        firstDrawMs = Ms(t3, t4);
    }
    ~Game() {
        bridge.reset();
        runtime.reset();
        PreferenceStore::Close();
        Application::SetCurrent(nullptr);
    }
};

// Run it on its own (--benchmark_filter=BM_GameColdStart) for a cold start:
// libraries_ms and from_process_start_ms count from the start of the process.
void BM_GameColdStart(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        Game game("cold");
        const double total = Ms(start, Clock::now());
        const double fromProcessStart = MsSinceProcessStart();
        if (!game.gm || game.gm->GetState() != Tanglet::GameManager::State::Playing) {
            state.SkipWithError("the first frame is not in Playing");
            return;
        }
        // The first level's goal image follows in later frames, made in the background.
        Tanglet::GoalImageMaker* maker = nullptr;
        for (GameObject* root : SceneManager::GetActiveScene()->GetRootGameObjects())
            if (!maker) maker = root->GetComponentInChildren<Tanglet::GoalImageMaker>();
        int goalFrames = 0;
        double goalMs = 0;
        for (; maker && !maker->CurrentTexture() && goalFrames < 240; ++goalFrames) {
            const auto before = Clock::now();
            game.runtime->Frame(1.0f / 60.0f);
            goalMs = std::max(goalMs, Ms(before, Clock::now()));
        }
        state.counters["libraries_ms"] = g_librariesMs;
        state.counters["context_ms"] = game.contextMs;
        state.counters["resources_ms"] = game.resourcesMs;
        state.counters["first_frame_ms"] = game.firstLevelMs;
        state.counters["first_draw_ms"] = game.firstDrawMs;
        state.counters["total_ms"] = total;
        state.counters["from_process_start_ms"] = fromProcessStart;
        state.counters["goal_image_frames"] = goalFrames;
        state.counters["goal_image_frame_max_ms"] = goalMs;
    }
}
BENCHMARK(BM_GameColdStart)->Iterations(1)->Unit(benchmark::kMillisecond);

// Argument 1 adds the render submission of every frame: the cameras, the
// draw items and the interface collected into the frame and fingerprinted,
// as a drawn frame does before it hands the frame to the GL driver.
void BM_GameSteadyFrame(benchmark::State& state) {
    Game game("steady");
    if (!game.gm) {
        state.SkipWithError("no game manager in Main");
        return;
    }
    const bool submit = state.range(0) != 0;
    RenderSystem& rs = RenderSystem::Current();
    RenderFrame frame;
    std::vector<Camera*> cameras;
    auto run = [&] {
        game.runtime->Frame(1.0f / 60.0f);
        if (!submit) return;
        rs.CollectCameras(cameras);
        rs.BuildFrame(frame, cameras, true);
        benchmark::DoNotOptimize(FrameFingerprint(frame));
    };
    game.runtime->RunFrames(120, 1.0f / 60.0f);  // the goal image is made, the tutorial sweeps
    for (int i = 0; i < 10; ++i) run();          // the submission's lists reach their size
    const uint64_t before = Bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        run();
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        benchmark::Counter(double(Bench::AllocationCount() - before) / double(frames ? frames : 1));
    Bench::StartAllocationTrace(submit ? "steady frame, submitted" : "steady frame");
    for (int i = 0; i < 3600; ++i) run();
    Bench::StopAllocationTrace();
}
BENCHMARK(BM_GameSteadyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GameAutoplayEightLevels(benchmark::State& state) {
    for (auto _ : state) {
        Tanglet::GameSession::Settings s;
        s.headless = true;
        s.autoplay = true;
        s.levels = 8;
        s.dataDir = FreshFolder("autoplay").string();
        const Tanglet::GameSession::Outcome o = Tanglet::GameSession::Play(s);
        if (o.status != 0) {
            state.SkipWithError("the bot did not clear eight levels");
            return;
        }
        state.counters["wall_s"] = o.wallSeconds;
        state.counters["simulated_s_per_wall_s"] = o.gameSeconds / o.wallSeconds;
    }
}
BENCHMARK(BM_GameAutoplayEightLevels)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
