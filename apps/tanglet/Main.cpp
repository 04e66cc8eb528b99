// tanglet: the game's program. Loads a scene by name and runs it.

#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <fmt/format.h>

using namespace Engine;

namespace {

size_t CountObjects(const GameObject& root, size_t& components) {
    size_t n = 0;
    root.Walk(true, [&](const GameObject& g) {
        ++n;
        components += g.Components().size() - 1;
        return true;
    });
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl("tanglet", "Runs a scene headless for a number of frames at a fixed 1/60 s step.");
    cl.SharedOptions()
        .Value("scene", "NAME", "scene to load from Scenes/ (default: Demo)")
        .Value("frames", "N", "frames to run (default: 60)");
    cl.ParseOrExit(argc, argv);
    const auto frames = cl.GetInteger("frames", 60);
    if (!frames || *frames < 0) cl.FailAndExit(cl.Error().empty() ? "option '--frames' must not be negative" : cl.Error());

    Application app;
    Application::SetCurrent(&app);
    if (auto dir = cl.Get("data-dir")) app.SetPersistentDataPath(*dir);

    Runtime::Options options;
    if (auto assets = cl.Get("assets")) options.assetsRoot = *assets;
    Runtime runtime(options);
    Time::SetTargetFrameRate(60);

    const std::string sceneName = cl.Get("scene", "Demo");
    Scene* scene = SceneManager::LoadScene(sceneName);
    if (!scene) {
        fmt::print(stderr, "tanglet: could not load scene '{}' from {}\n", sceneName, Resources::Root().string());
        Application::SetCurrent(nullptr);
        return 1;
    }
    SceneManager::SetActiveScene(scene);
    size_t objects = 0, components = 0;
    for (GameObject* root : scene->GetRootGameObjects()) objects += CountObjects(*root, components);
    fmt::print("loaded scene {}: {} root objects, {} objects, {} components\n", sceneName,
               scene->GetRootGameObjects().size(), objects, components);

    runtime.RunFrames(static_cast<int>(*frames), 1.0f / 60.0f);
    fmt::print("ran {} frames: game time {:.3f} s, {} physics steps\n", *frames, Time::GameTime(),
               static_cast<long>(runtime.GetClock().fixedTime / Clock::kFixedDeltaTime + 0.5));
    Application::SetCurrent(nullptr);
    return 0;
}
