/*
 * Sets up, steps and reports one run of the game. Start checks the device, the display and the
 * replay file before it opens the run loop, then loads the scene, attaches the bot and the
 * recording, and hangs the session's own checks on the loop's hooks. From then on the loop calls
 * back into the session, where the hooks share the frame and time limits, the screenshot flags and
 * the exit status. Finish turns that state into printed lines and an Outcome, and has to read it
 * all before it drops the bot, the recording and the loop.
 */
#include "game/session/GameSession.h"

#include "engine/core/QuitSignals.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/RunLoop.h"
#include "engine/platform/ProgramStartup.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/session/AutoPlayer.h"
#include "game/GameManager.h"
#include "game/session/InputRecording.h"
#include "game/PlayData.h"
#include "game/session/StateHash.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Tanglet {

using namespace Engine;

namespace {

constexpr long kDefaultHeadlessFrames = 60;
constexpr double kGameSecondsPerLevel = 180.0;  // a bot that takes longer is stuck

// Adds to `components` instead of setting it, so that a caller can sum over several roots; it has
// to start at 0. One entry of each object's list is left out, so an object with three adds 2. The
// list must not be empty, as the unsigned size would wrap.
size_t CountObjects(const GameObject& root, size_t& components) {
    size_t n = 0;
    root.Walk(true, [&](const GameObject& g) {
        ++n;
        components += g.Components().size() - 1;
        return true;
    });
    return n;
}

// False both for an empty capture and for a PNG that could not be written; AfterFrame turns either
// into exit status 1.
bool WriteScreenshot(const std::string& file) {
    const Bitmap shot = RenderSystem::Current().CaptureScreen();
    if (shot.Empty()) {
        Log::Error("tanglet: no frame to write to {} (no renderer)", file);
        return false;
    }
    if (!shot.WritePng(file)) return false;
    fmt::print("wrote {} ({}x{}) at game time {:.3f} s\n", file, shot.Width(), shot.Height(), Time::GameTime());
    return true;
}

}  // namespace

// The atlas is loaded here only to learn the path of its texture; if it does not load, nothing is
// prefetched and the run goes on.
void GameSession::PrefetchFirstFrame() {
    if (auto atlas = Resources::Load<UI::SpriteAtlas>(kInterfaceAtlas)) Texture2D::Prefetch(atlas->TexturePath());
}

bool GameSession::DisplayAvailable() {
    return ProgramStartup::OffscreenVideoDriver() || ProgramStartup::DisplayServerAvailable();
}

GameSession::GameSession(Settings settings) : _settings(std::move(settings)) {}

// The bot, the recording and the game manager's reference go before the
// run's runtime does.
GameSession::~GameSession() {
    // After Finish these are already empty; the resets matter for a session dropped without it.
    // The recording's listener holds a pointer to the recording, so its destructor has to
    // unregister it.
    _gameManager = {};
    _bot.reset();
    _recording.reset();
    _run.reset();
}

bool GameSession::Start() {
    const Settings& s = _settings;
    _status = 1;  // until the run is under way
    const DeviceProfile* profile = DeviceProfiles::Find(s.device);
    if (!profile) {
        fmt::print(stderr, "tanglet: unknown device '{}'\n", s.device);
        return false;
    }
    // An offscreen video driver makes the run headless even when the setting does not ask for it,
    // and pacing, frame delta and drawing below all follow this flag.
    _headless = s.headless || ProgramStartup::OffscreenVideoDriver();
    if (!_headless && !DisplayAvailable()) {
        fmt::print(stderr,
                   "tanglet: no display to open the game's window on; run it with --headless "
                   "(for example: tanglet --headless --autoplay --levels 3)\n");
        return false;
    }
    const std::string sceneName = s.scene.empty() ? kMainScene : s.scene;

    // Read before the loop is opened, so a bad replay file ends the run without a window
    // appearing.
    std::optional<InputRecording::Recording> replay;
    if (!s.replay.empty()) {
        std::string error;
        replay = InputRecording::Read(s.replay, error);
        if (!replay) {
            fmt::print(stderr, "tanglet: cannot replay: {}\n", error);
            return false;
        }
    }

    // A window shows the game at the speed of the wall clock; headless runs,
    // recordings and replays step the fixed delta so that they can be
    // repeated frame for frame (real time follows the frames there too).
    const bool fixedDelta = s.fixedDelta || _headless || !s.record.empty() || replay.has_value();
    RunLoop::Settings run;
    run.program = "tanglet";
    run.dataDir = s.dataDir;
    if (!s.assets.empty()) run.runtime.assetsRoot = s.assets;
    run.runtime.simulatedRealTime = fixedDelta;
    run.display = {profile, _headless};
    run.fixedDelta = fixedDelta ? kFrameDelta : 0.0f;
    // Headless, the game runs as fast as the machine allows.
    run.paced = !_headless;
    // The hook captures the session itself, so the session has to stay in place for as long as the
    // loop may call it.
    run.configure = [this] {
        PlayData::ResetFilePath();
        if (_settings.configure) _settings.configure();
    };
    run.prepare = [] { PrefetchFirstFrame(); };
    // Taken before the loop opens, so the wall time that Finish reports includes opening the
    // window and loading the scene.
    _startedAt = std::chrono::steady_clock::now();
    _run = std::make_unique<RunLoop>(std::move(run));
    if (!_run->Open()) return false;
    // Headless, frames are drawn only when a screenshot needs one.
    RenderSystem::Current().SetDrawingFrames(!_headless);

    Scene* scene = SceneManager::LoadScene(sceneName);
    if (!scene) {
        fmt::print(stderr, "tanglet: could not load scene '{}' from {}\n", sceneName, Resources::Root().string());
        return false;
    }
    SceneManager::SetActiveScene(scene);
    size_t objects = 0, components = 0;
    for (GameObject* root : scene->GetRootGameObjects()) objects += CountObjects(*root, components);
    fmt::print("loaded scene {}: {} root objects, {} objects, {} components\n", sceneName,
               scene->GetRootGameObjects().size(), objects, components);
    GameManager* gameManager = GameManager::FindIn(*scene);
    // May hold nothing: a scene without a game manager still runs, and only autoplay insists on
    // one.
    _gameManager = Ref<GameManager>(gameManager);

    if (s.autoplay) {
        if (!gameManager) {
            fmt::print(stderr, "tanglet: --autoplay needs a scene with the game (\"Main\"), not '{}'\n", sceneName);
            return false;
        }
        _bot = std::make_unique<AutoPlayer>(*gameManager, s.levels);
        _bot->SetBuyFurniture(s.buy);
        _bot->onBought = [](const AutoPlayer::Bought& b) {
            fmt::print("my room     bought {} (id {}) for {} gems, {} left\n", b.name, b.id, b.cost, b.gemsLeft);
            // Output to a pipe or a file is buffered in blocks, so without the flush these
            // progress lines would show up late.
            std::fflush(stdout);
        };
        _bot->onCleared = [](const AutoPlayer::Cleared& c) {
            fmt::print("level {:>3}  {:<12} cleared in {:6.2f} s  gems {}\n", c.index, c.level, c.seconds, c.gems);
            std::fflush(stdout);
        };
    }
    // Made even when nothing is recorded or replayed, because the beforeFrame hook calls it
    // without a check.
    _recording = std::make_unique<InputRecording>();
    if (!s.record.empty()) _recording->StartRecording();
    // If a recording was asked for too, this drops its listener again, and the entries written at
    // the end are the replayed ones.
    if (replay) _recording->StartReplay(replay->entries);
    _replaying = replay.has_value();
    _replayFrames = replay ? replay->frames : 0;

    // The first match wins: the replay's own length, then an explicit limit, then 60 frames for a
    // headless run with no other end, else -1 for none. A headless run with a screenshot and no
    // frame count gets -1, so Done waits for the picture.
    _frameLimit = replay                                                    ? static_cast<long>(replay->frames)
                  : s.frames >= 0                                           ? s.frames
                  : (_headless && !s.screenshot && !(_bot && s.levels > 0)) ? kDefaultHeadlessFrames
                                                                            : -1;
    // One budget for the whole run, not one per level: with 3 levels the bot has 540 s of game
    // time in all. A value of -1 switches the limit off.
    _gameTimeLimit = _bot && s.levels > 0 ? kGameSecondsPerLevel * s.levels : -1.0;

    _run->keepGoing = [this] { return !Done(); };
    // The screenshot test looks one frame ahead, since the frame about to run must be drawn if it
    // is to be captured. With `at` = 1 it first holds when game time is 59/60 s, because one more
    // delta reaches 1; the 1e-6 absorbs rounding in the sum.
    _run->beforeFrame = [this] {
        _recording->BeforeFrame(_run->Frames());
        // The frame that reaches --at is drawn, whatever the run draws otherwise.
        _shotFrame = _settings.screenshot && !_shotTaken && Time::GameTime() + kFrameDelta + 1e-6 >= _settings.at;
        if (_headless) RenderSystem::Current().SetDrawingFrames(_shotFrame);
    };
    _run->afterFrame = [this] { AfterFrame(); };
    // Set last: until each step above has succeeded, Frame refuses to run and Finish reports a
    // failure.
    _started = true;
    _status = 0;
    return true;
}

// A frame limit, when there is one, decides alone; the bot and the screenshot are then not asked.
// Otherwise the game-time budget ends the run first.
bool GameSession::Done() {
    const long frame = static_cast<long>(_run->Frames());
    if (_frameLimit >= 0) return frame >= _frameLimit;
    if (_gameTimeLimit > 0 && Time::GameTime() > _gameTimeLimit) return true;
    // Without a level goal this is true, so a headless run with only a screenshot ends as soon as
    // the picture is taken.
    const bool levelsDone = !(_bot && _settings.levels > 0) || _bot->Finished();
    const bool shotDone = !_settings.screenshot || _shotTaken;
    // A window stays open until it is closed or the bot is done.
    if (!_headless) return _bot && _settings.levels > 0 && levelsDone;
    return levelsDone && shotDone;
}

void GameSession::AfterFrame() {
    if (_shotFrame) {
        // Set before the file is written, so a failed write is not tried again on later frames;
        // the status keeps the failure.
        _shotTaken = true;
        if (!WriteScreenshot(*_settings.screenshot)) _status = 1;
    }
    if (_bot) _bot->AfterFrame();
}

// Testing `_started` first keeps `_run` from being used while it is null, before Start and after
// Finish.
bool GameSession::Frame() { return _started && _run->Frame(); }

GameSession::Outcome GameSession::Finish() {
    Outcome outcome;
    // Reached when Start failed part way or when Finish has already run; whatever was made is
    // released in the usual order.
    if (!_started) {
        outcome.status = 1;
        _gameManager = {};
        _bot.reset();
        _recording.reset();
        _run.reset();
        return outcome;
    }
    _started = false;
    const Settings& s = _settings;
    const uint64_t frame = _run->Frames();
    // A reference into the run: it must not be used after `_run` is reset below.
    Application& app = _run->App();
    int status = _status;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - _startedAt).count();
    // Happens when a frame limit, the time budget or a quit ends the run before the requested game
    // time.
    if (s.screenshot && !_shotTaken) {
        Log::Error("tanglet: the run ended at game time {:.3f} s, before --at {}", Time::GameTime(), s.at);
        status = 1;
    }
    if (_bot && s.levels > 0 && !_bot->Finished()) {
        Log::Error("tanglet: the bot cleared {} of {} levels in {:.1f} s of game time", _bot->ClearedLevels().size(),
                   s.levels, Time::GameTime());
        status = 1;
    }
    if (!s.record.empty()) {
        std::string error;
        // The frame count is stored with the events because a replay takes it as its frame limit,
        // and so also runs the quiet frames after the last event.
        if (!InputRecording::Write(s.record, {_recording->Entries(), frame}, error)) {
            fmt::print(stderr, "tanglet: cannot write the recording: {}\n", error);
            status = 1;
        } else {
            fmt::print("recorded {} input events over {} frames to {}\n", _recording->Entries().size(), frame, s.record);
        }
    }
    // Physics steps are derived from the fixed clock. Adding 0.5 before the cast rounds to the
    // nearest whole, so a quotient of 149.9998 counts as 150, not 149.
    fmt::print("ran {} frames: game time {:.3f} s, {} physics steps, wall time {:.2f} s ({:.1f} simulated s per wall s)\n",
               frame, Time::GameTime(),
               static_cast<long>(_run->GetRuntime().GetClock().fixedTime / Clock::kFixedDeltaTime + 0.5), wall,
               wall > 0 ? Time::GameTime() / wall : 0.0);
    // Has to come before the reference to the game manager is cleared.
    outcome.stateHash = StateHash::Of(_gameManager.Get());
    fmt::print("state hash: {}\n", StateHash::Hex(outcome.stateHash));
    if (const int signal = Engine::QuitSignals::Received()) fmt::print(stderr, "tanglet: stopped by signal {}\n", signal);
    // The application's exit code counts only when nothing above failed, so a quit with code 0
    // cannot hide a missing screenshot or recording.
    if (app.IsQuitRequested() && status == 0) status = app.ExitCode();
    outcome.frames = frame;
    outcome.gameSeconds = Time::GameTime();
    outcome.wallSeconds = wall;
    if (_bot) outcome.cleared = _bot->ClearedLevels();
    if (_bot) outcome.bought = _bot->Purchases();
    _gameManager = {};
    _bot.reset();
    _recording.reset();
    _run.reset();
    // The sound device has closed with the runtime: a wave file it could not
    // write fails the run like a recording or a screenshot would.
    if (const std::string problem = AudioSystem::WaveFileProblem(); !problem.empty()) {
        fmt::print(stderr, "tanglet: cannot write the sound: {}\n", problem);
        if (status == 0) status = 1;
    }
    outcome.status = status;
    return outcome;
}

GameSession::Outcome GameSession::Play(const Settings& settings) {
    // Finish is called whether or not Start succeeded, and turns a failed start into status 1.
    GameSession session(settings);
    if (session.Start()) session.Loop()->Run();
    return session.Finish();
}

}  // namespace Tanglet
