// tanglet: the game's program. Opens a scene by name in a portrait window,
// or runs it headless at a fixed 1/60 s step; can write the frame at a given
// game time to a PNG.

#include "sdk/common/ProgramOptions.h"
#include "engine/platform/UiBridge.h"
#include "engine/core/Application.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/QuitSignals.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/core/InputEvent.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/platform/ProgramStartup.h"
#include "engine/platform/RunLoop.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

#include <fmt/format.h>

#include <cstdio>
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

// A window needs a display server to show on; without one the window
// system falls back to an invisible window that nobody can close.
bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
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
    QuitSignals::Install();
    // Progress lines reach a pipe or a log file as they happen.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    CommandLine cl("tanglet", "Runs a scene in a portrait window, or headless at a fixed 1/60 s step.");
    cl.SharedOptions()
        .Value("scene", "NAME", "scene to load from Scenes/ (default: Demo)")
        .Value("frames", "N", "frames to run (headless default: 60; windowed: until the window closes)")
        .Value("screenshot", "FILE", "write the frame at --at to FILE as PNG (headless: then exit)")
        .Value("at", "SECONDS", "game time of the screenshot (default: 0, the first frame)")
        .Value("audio-out", "FILE.wav", "record everything played to FILE.wav instead of the speakers");
    ProgramStartup::AddDisplayOptions(cl);
    cl.ParseOrExit(argc, argv);
    const auto frames = cl.GetInteger("frames", 60, 0);
    if (!frames) cl.FailAndExit(cl.Error());
    const auto at = cl.GetNumber("at", 0.0, 0.0);
    if (!at) cl.FailAndExit(cl.Error());
    if (cl.Has("at") && !cl.Has("screenshot")) cl.FailAndExit("option '--at' needs '--screenshot'");
    const DisplayChoice display = ProgramStartup::ChooseDisplay(cl);
    const bool headless = display.headless;
    const std::optional<std::string> screenshot = cl.Get("screenshot");
    if (const std::string problem = cl.SharedFolderProblem(); !problem.empty()) {
        fmt::print(stderr, "tanglet: {}\n", problem);
        return 1;
    }
    if (!headless && !HasDisplay()) {
        fmt::print(stderr, "tanglet: there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); "
                           "use --headless\n");
        return 1;
    }
    AudioSystem::ConfigureForProgram(cl.Get("audio-out"), headless);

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
        UI::UiBridge uiBridge;
        // Headless runs draw only when something asks for it; the render
        // system then opens its own offscreen context.
        if (!ProgramStartup::SetUpScreen(display, "tanglet", !headless || screenshot)) {
            Application::SetCurrent(nullptr);
            return 1;
        }

        const std::string sceneName = cl.Get("scene", "Demo");
        Scene* scene = SceneManager::LoadScene(sceneName);
        if (!scene) {
            fmt::print(stderr, "tanglet: could not load scene '{}' from {}\n", sceneName, Resources::Root().string());
            Application::SetCurrent(nullptr);
            return 1;
        }
        SceneManager::SetActiveScene(scene);
        const int keys = PlatformSystem::Current().AddInputListener([&](const InputEvent& e) {
            if (e.type == InputEventType::KeyDown && e.key == Key::Escape) app.Quit(0);
        });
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
        PlatformSystem::Current().RemoveInputListener(keys);
        if (const int signal = QuitSignals::Received()) fmt::print(stderr, "tanglet: stopped by signal {}\n", signal);
        if (status == 0 && app.IsQuitRequested()) status = app.ExitCode();
    }
    Application::SetCurrent(nullptr);
    return status;
}
