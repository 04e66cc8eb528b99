// The goal image while the game runs: the scene "Main" at 1080 x 1920, the
// first level on stage, and goal images of the other levels made one after
// another, on demand (SetGoalImage: rapid, shown as soon as made) or in the
// background (PrepareGoalImage). Every frame of the making is timed, at the
// fixed 1/60 s step. The render step's own drawing is switched off, so a
// frame's time is the game's work plus the goal image's (instancing the
// level, its hand-made render into the screen-sized target and the pixel
// read-back); that is what must stay under 33 ms.
//
// Counters: frame_max_ms (the slowest frame while an image is made),
// frame_mean_ms (while made), base_frame_ms (a frame with no image in the
// making), frames (per image).

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "game/GameManager.h"
#include "game/GoalImageMaker.h"
#include "game/LevelTable.h"
#include "game/Studio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;

constexpr float kStep = 1.0f / 60.0f;

template <class T> T* FindInScene(Scene& scene) {
    for (GameObject* root : scene.GetRootGameObjects())
        if (T* found = root->GetComponentInChildren<T>()) return found;
    return nullptr;
}

double FrameMs(Runtime& runtime) {
    const auto start = Clock::now();
    runtime.Frame(kStep);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void GoalImage(benchmark::State& state, bool onDemand) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "tanglet-goal-image-bench";
    std::filesystem::remove_all(data);
    Application app;
    Application::SetCurrent(&app);
    app.SetPersistentDataPath(data.string());
    {
        Runtime runtime;
        Screen::SetDevice({1080, 1920, 420.0f, {0, 0, 1080, 1920}});
        Scene* scene = SceneManager::LoadScene("Main");
        Tanglet::GoalImageMaker* maker = scene ? FindInScene<Tanglet::GoalImageMaker>(*scene) : nullptr;
        Tanglet::Studio* studio = scene ? FindInScene<Tanglet::Studio>(*scene) : nullptr;
        auto table = Tanglet::LevelTable::Load("Gimmick_50");
        if (!maker || !studio || !table) {
            state.SkipWithError("the scene Main, its goal image maker or the level table is missing");
            Application::SetCurrent(nullptr);
            return;
        }
        SceneManager::SetActiveScene(scene);
        RenderSystem::Current().SetDrawingFrames(false);
        for (int i = 0; i < 90; ++i) runtime.Frame(kStep);  // the first level is on stage, its image made

        double base = 0;
        for (int i = 0; i < 30; ++i) base += FrameMs(runtime);
        base /= 30;

        double worst = 0, sum = 0;
        long frames = 0, images = 0;
        int index = 1;
        for (auto _ : state) {
            auto levelTemplate = table->LoadTemplate(index++);
            if (onDemand)
                maker->SetGoalImage(levelTemplate, studio->Silhouette());
            else
                maker->PrepareGoalImage(levelTemplate);
            // The request's own frame and every frame until the image is handed over.
            do {
                const double ms = FrameMs(runtime);
                worst = std::max(worst, ms);
                sum += ms;
                ++frames;
            } while (maker->Running());
            ++images;
        }
        state.counters["frame_max_ms"] = worst;
        state.counters["frame_mean_ms"] = frames ? sum / static_cast<double>(frames) : 0.0;
        state.counters["base_frame_ms"] = base;
        state.counters["frames"] = images ? static_cast<double>(frames) / static_cast<double>(images) : 0.0;
    }
    Application::SetCurrent(nullptr);
    std::filesystem::remove_all(data);
}

void BM_GoalImageOnDemand(benchmark::State& state) { GoalImage(state, true); }
void BM_GoalImageInBackground(benchmark::State& state) { GoalImage(state, false); }
BENCHMARK(BM_GoalImageOnDemand)->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(BM_GoalImageInBackground)->Unit(benchmark::kMillisecond)->Iterations(16);

}  // namespace
