#pragma once
// One run of the game's program: the window (or the offscreen surface), the
// runtime at a fixed frame delta, the scene ("Main" unless another is named),
// and what a run may add: the player bot, an input recording or replay, a
// screenshot at a game time, a frame or level limit. At the end it prints the
// simulation's state hash. Programs parse their options into Settings and
// call Run; a host that owns the frame loop (a browser) makes a session,
// Starts it, drives Frame and Finishes it.

#include "engine/core/Ref.h"
#include "game/session/AutoPlayer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class RunLoop;
}

namespace Tanglet {

class GameManager;
class InputRecording;

class GameSession {
public:
    static constexpr float kFrameDelta = 1.0f / 60.0f;  // seconds: headless, recording and replay frames
    static constexpr const char* kMainScene = "Main";

    struct Settings {
        std::string scene;  // empty: "Main"
        bool headless = false;
        std::string device = "phone";
        std::string dataDir;  // empty: the user's data folder
        std::string assets;   // empty: the checkout's assets
        long frames = -1;     // -1: no limit (headless without other ends: 60)
        bool autoplay = false;
        int levels = 0;    // with autoplay: end after that many clears (0: no limit)
        bool buy = false;  // with autoplay: buy furniture in My Room after clears
        // Steps the fixed delta every frame even in a window or a page, so
        // that a bot's run repeats frame for frame whatever the frame rate.
        bool fixedDelta = false;
        std::string record;
        std::string replay;
        std::optional<std::string> screenshot;
        double at = 0;  // game time of the screenshot
        // Called once the run's application is current with its data folder
        // (the program's options for the SDK stand-ins).
        std::function<void()> configure;
    };

    // What a run ended with.
    struct Outcome {
        int status = 0;          // 0 success, 1 failure
        uint64_t stateHash = 0;  // as printed
        uint64_t frames = 0;
        double gameSeconds = 0;
        double wallSeconds = 0;
        std::vector<AutoPlayer::Cleared> cleared;  // with --autoplay
        std::vector<AutoPlayer::Bought> bought;    // with --autoplay --buy
    };

    explicit GameSession(Settings settings);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // The window, the runtime and the scene, then what the settings add.
    // False, after saying why on stderr, when the run cannot start; Finish
    // then gives the failure.
    bool Start();
    // One frame of the run; false once it is over (nothing to run then).
    bool Frame();
    // The end of the run: its report lines and the state hash; then the
    // window, the runtime and the application go. Once per session.
    Outcome Finish();
    // The run's loop, for a host that drives it (null before Start).
    Engine::RunLoop* Loop() const { return _run.get(); }

    // Runs to the end; the exit status.
    static int Run(const Settings& settings) { return Play(settings).status; }
    // Start, the frames until the end, Finish.
    static Outcome Play(const Settings& settings);
    // Whether a display is there to open a window on (or the environment
    // asks for the offscreen driver, which needs none).
    static bool DisplayAvailable();
    // Starts decoding, off the main thread, the large images that the first
    // frame draws (the interface atlas), while the window and the scene are
    // being made. Call with the run's runtime current.
    static void PrefetchFirstFrame();
    static constexpr const char* kInterfaceAtlas = "UI/Atlas";

private:
    bool Done();
    void AfterFrame();

    Settings _settings;
    bool _headless = false;
    bool _started = false;
    int _status = 0;
    std::chrono::steady_clock::time_point _startedAt;
    std::unique_ptr<Engine::RunLoop> _run;
    std::unique_ptr<InputRecording> _recording;
    uint64_t _replayFrames = 0;
    bool _replaying = false;
    std::unique_ptr<AutoPlayer> _bot;
    Engine::Ref<GameManager> _gameManager;
    long _frameLimit = -1;
    double _gameTimeLimit = -1.0;
    bool _shotFrame = false;
    bool _shotTaken = false;
};

}  // namespace Tanglet
