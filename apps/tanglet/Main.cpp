// tanglet: the game's program. Opens a scene by name in a portrait window,
// or runs it headless at a fixed 1/60 s step; can write the frame at a given
// game time to a PNG.

#include "sdk/common/ProgramOptions.h"
#include "engine/ui/UiBridge.h"
#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/platform/RunLoop.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#include <optional>

using namespace Engine;

namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;  // seconds per headless frame

size_t CountObjects(const GameObject& root, size_t& components) {
    size_t n = 0;
    root.Walk(true, [&](const GameObject& g) {
        ++n;
        components += g.Components().size() - 1;
        return true;
    });
    return n;
}

std::string DeviceList() {
    std::string names;
    for (const std::string& n : DeviceProfiles::Names()) names += (names.empty() ? "" : ", ") + n;
    return names;
}

bool EnvironmentIsHeadless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && std::strcmp(driver, "offscreen") == 0;
}

// Writes the screen as last drawn; false (logged) when there is nothing to write.
bool WriteScreenshot(const std::string& file) {
    const Image shot = RenderSystem::Current().CaptureScreen();
    if (shot.Empty()) {
        Log::Error("tanglet: no frame to write to {} (no renderer)", file);
        return false;
    }
    if (!shot.WritePng(file)) return false;
    fmt::print("wrote {} ({}x{}) at game time {:.3f} s\n", file, shot.Width(), shot.Height(), Time::GameTime());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl("tanglet", "Runs a scene in a portrait window, or headless at a fixed 1/60 s step.");
    cl.SharedOptions()
        .Value("scene", "NAME", "scene to load from Scenes/ (default: Demo)")
        .Value("frames", "N", "frames to run (headless default: 60; windowed: until the window closes)")
        .Flag("headless", "render offscreen, without a window")
        .Value("device", "NAME", "device profile to show: " + DeviceList() + " (default: phone)")
        .Value("screenshot", "FILE", "write the frame at --at to FILE as PNG (headless: then exit)")
        .Value("at", "SECONDS", "game time of the screenshot (default: 0, the first frame)");
    cl.ParseOrExit(argc, argv);
    const auto frames = cl.GetInteger("frames", 60);
    if (!frames || *frames < 0) cl.FailAndExit(cl.Error().empty() ? "option '--frames' must not be negative" : cl.Error());
    const auto at = cl.GetNumber("at", 0.0);
    if (!at || *at < 0) cl.FailAndExit(cl.Error().empty() ? "option '--at' must not be negative" : cl.Error());
    if (cl.Has("at") && !cl.Has("screenshot")) cl.FailAndExit("option '--at' needs '--screenshot'");
    const std::string device = cl.Get("device", "phone");
    const DeviceProfile* profile = DeviceProfiles::Find(device);
    if (!profile) cl.FailAndExit(fmt::format("unknown device '{}' (known: {})", device, DeviceList()));
    const bool headless = cl.Has("headless") || EnvironmentIsHeadless();
    const std::optional<std::string> screenshot = cl.Get("screenshot");

    Application app;
    Application::SetCurrent(&app);
    if (auto dir = cl.Get("data-dir")) app.SetPersistentDataPath(*dir);
    Sdk::ApplyProgramOptions(cl);

    Runtime::Options options;
    if (auto assets = cl.Get("assets")) options.assetsRoot = *assets;
    options.simulatedRealTime = headless;
    int status = 0;
    {
        Runtime runtime(options);
        Time::SetTargetFrameRate(60);
        Screen::SetDevice({profile->width, profile->height, profile->dpi, profile->safeArea});
        UI::UiBridge uiBridge;
        // Headless runs draw only when something asks for it; the render
        // system then opens its own offscreen context.
        if (!headless || screenshot) {
            WindowSettings settings;
            settings.profile = device;
            settings.headless = headless;
            if (!PlatformSystem::Current().OpenWindow(settings)) {
                fmt::print(stderr, "tanglet: no window could be opened (try --headless)\n");
                Application::SetCurrent(nullptr);
                return 1;
            }
        }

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

        bool shotTaken = false;
        // After each frame: the screenshot once game time has reached --at.
        auto afterFrame = [&] {
            if (screenshot && !shotTaken && Time::GameTime() + 1e-6 >= *at) {
                shotTaken = true;
                if (!WriteScreenshot(*screenshot)) status = 1;
            }
        };
        long ran = 0;
        if (headless) {
            const long limit = screenshot && !cl.Has("frames") ? -1 : *frames;
            while ((limit < 0 || ran < limit) && !app.IsQuitRequested() && !(screenshot && shotTaken)) {
                runtime.Frame(kHeadlessStep);
                ++ran;
                afterFrame();
            }
        } else {
            const long limit = cl.Has("frames") ? *frames : -1;
            if (limit != 0)
                ran = RunLoop(runtime, [&] {
                    afterFrame();
                    return limit < 0 || Time::FrameCount() < static_cast<uint64_t>(limit);
                });
        }
        if (screenshot && !shotTaken) {
            Log::Error("tanglet: the run ended at game time {:.3f} s, before --at {}", Time::GameTime(), *at);
            status = 1;
        }
        fmt::print("ran {} frames: game time {:.3f} s, {} physics steps\n", ran, Time::GameTime(),
                   static_cast<long>(runtime.GetClock().fixedTime / Clock::kFixedDeltaTime + 0.5));
        if (app.IsQuitRequested()) status = app.ExitCode();
    }
    Application::SetCurrent(nullptr);
    return status;
}
