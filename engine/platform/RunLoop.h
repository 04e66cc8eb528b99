#pragma once
// One run of a program: its application (current for the run, with its data
// folder and preference store), its runtime, the screen and the window (or
// the offscreen surface), the UI bridge and the pacing of the frames. It is
// driven one frame at a time, so that whoever owns the loop can drive it: a
// native program calls Run, which loops with pacing; a browser calls Frame
// from its own animation callback. Whatever it set (the current application,
// the preference store) is put back when it ends, by any exit, exceptions
// included. Escape ends the run, as closing the window does.
//
//   RunLoop run(settings);
//   if (!run.Open()) return 1;
//   run.afterFrame = [&] { ... };
//   run.Run();

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/ProgramStartup.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Engine {

namespace UI {
class UiBridge;
}

class RunLoop {
public:
    struct Settings {
        std::string program = "tanglet";  // names the program in messages
        ApplicationSettings application;
        std::string dataDir;          // empty: the application's default folder
        bool openPreferences = true;  // the preference store in the data folder
        Runtime::Options runtime;
        DisplayChoice display;  // null profile: "phone"
        std::string title = "Tanglet";
        int frameRate = 60;  // the runtime's Time::TargetFrameRate at the start
        // Seconds per frame; 0 or less: the wall-clock time since the previous frame.
        float fixedDelta = 0.0f;
        // Run sleeps out each frame to Time::TargetFrameRate(); unpaced runs go as fast as they can.
        bool paced = true;
        // Called once the application is current with its data folder, before the runtime is made.
        std::function<void()> configure;
        // Called with the runtime current, before the window opens.
        std::function<void()> prepare;
    };

    explicit RunLoop(Settings settings);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Makes the application current, then the runtime, the screen, the UI
    // bridge and the window. Settings::configure and ::prepare run on the way. False, after telling stderr why as
    // "<program>: ...", when no window could be opened.
    bool Open();

    // One frame: `beforeFrame`, the runtime's frame, `afterFrame`. False
    // (without running a frame when it was known before) once the run is
    // over: the application was asked to quit, or `keepGoing` says no.
    bool Frame();
    // Native programs: frames until the run is over, paced unless the
    // settings say otherwise, then `finished`. The one place that loops; a
    // backend whose host owns the loop (a browser) replaces it with one that
    // calls Frame from the host's callback and `finished` once it returns false.
    void Run(const std::function<void()>& finished = {});
    // Sleeps until the next frame is due (paced runs); Run calls it between frames.
    void Pace();

    // Checked before and after every frame; empty: until a quit.
    std::function<bool()> keepGoing;
    std::function<void()> beforeFrame;
    std::function<void()> afterFrame;

    bool Ended();
    uint64_t Frames() const { return _frames; }
    const Settings& GetSettings() const { return _settings; }
    Application& App() { return *_app; }
    Runtime& GetRuntime() { return *_runtime; }
    bool Headless() const { return _settings.display.headless; }

private:
    void Close();

    Settings _settings;
    std::unique_ptr<Application> _app;
    Application* _previousApp = nullptr;
    bool _appInstalled = false;
    bool _preferencesOpened = false;
    std::unique_ptr<Runtime> _runtime;
    std::unique_ptr<UI::UiBridge> _uiBridge;
    int _escapeToken = 0;
    FramePacer _pacer;
    bool _pacerStarted = false;
    std::optional<std::chrono::steady_clock::time_point> _lastFrame;
    uint64_t _frames = 0;
};

}  // namespace Engine
