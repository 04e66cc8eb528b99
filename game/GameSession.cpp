/*
 * Runs one complete session of the game from a settings value and reports how it went. Play checks
 * the settings, opens the saved data, builds the runtime and loads the scene, then steps frames
 * until an end condition holds. A bot, an input recording or replay, and a screenshot can be
 * attached, and each gets its turn at a set point around the frame. Problems during the run set a
 * status of 1 and let it finish, so the summary and the state hash are still produced, while a
 * failed setup returns at once. What the outcome carries is read while the runtime is still alive,
 * except the final status.
 */
#include "game/GameSession.h"

#include "engine/core/QuitSignals.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/platform/ProgramStartup.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/platform/UiBridge.h"
#include "game/AutoPlayer.h"
#include "game/GameManager.h"
#include "game/InputRecording.h"
#include "game/PlayData.h"
#include "game/StateHash.h"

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

// Adds to `components` rather than setting it, so the caller can sum over several roots. One
// component per object is left out: an object holding three adds two. The subtraction is unsigned,
// so it relies on every object having at least one.
size_t CountObjects(const GameObject& root, size_t& components) {
    size_t n = 0;
    root.Walk(true, [&](const GameObject& g) {
        ++n;
        components += g.Components().size() - 1;
        return true;
    });
    return n;
}

// False means no file was written. An empty capture is logged here, but a failed PNG write returns
// without a message of its own.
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

// Play calls this once the runtime exists, since the lookup goes through Resources, and before the
// window opens. An atlas that does not load is skipped and the session carries on.
void GameSession::PrefetchFirstFrame() {
    if (auto atlas = Resources::Load<UI::SpriteAtlas>(kInterfaceAtlas)) Texture2D::Prefetch(atlas->TexturePath());
}

// An offscreen video driver counts as a display here, though Play treats it as headless and opens
// no visible window for it.
bool GameSession::DisplayAvailable() {
    return ProgramStartup::OffscreenVideoDriver() || ProgramStartup::DisplayServerAvailable();
}

GameSession::Outcome GameSession::Play(const Settings& s) {
    Outcome outcome;
    // Only for exits before the loop: it returns a copy of the outcome with its frame, time and
    // hash fields still untouched.
    auto fail = [&outcome] {
        outcome.status = 1;
        return outcome;
    };
    const DeviceProfile* profile = DeviceProfiles::Find(s.device);
    if (!profile) {
        fmt::print(stderr, "tanglet: unknown device '{}'\n", s.device);
        return fail();
    }
    const bool headless = s.headless || ProgramStartup::OffscreenVideoDriver();
    if (!headless && !DisplayAvailable()) {
        fmt::print(stderr,
                   "tanglet: no display to open the game's window on; run it with --headless "
                   "(for example: tanglet --headless --autoplay --levels 3)\n");
        return fail();
    }
    const std::string sceneName = s.scene.empty() ? kMainScene : s.scene;

    // Read before the application or the saved data is opened, so an unreadable replay ends the
    // run without touching either.
    std::optional<InputRecording::Recording> replay;
    if (!s.replay.empty()) {
        std::string error;
        replay = InputRecording::Read(s.replay, error);
        if (!replay) {
            fmt::print(stderr, "tanglet: cannot replay: {}\n", error);
            return fail();
        }
    }

    Application app;
    Application::SetCurrent(&app);
    // The order matters: the data directory has to be set before the preference store opens,
    // because the store is given the path the application reports at that moment. The configure
    // hook runs last, with the store open but no runtime yet.
    if (!s.dataDir.empty()) app.SetPersistentDataPath(s.dataDir);
    PlayData::ResetFilePath();
    PreferenceStore::Open(app.PersistentDataPath());
    if (s.configure) s.configure();

    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    {
        // This scope bounds the runtime's life. Everything declared inside, the bot included, is
        // destroyed before the preferences close and the current application is cleared.
        Runtime::Options options;
        if (!s.assets.empty()) options.assetsRoot = s.assets;
        // Real time follows the frames' deltas wherever a run must repeat.
        options.simulatedRealTime = headless || !s.record.empty() || !s.replay.empty();
        Runtime runtime(options);
        PrefetchFirstFrame();
        Time::SetTargetFrameRate(60);
        Screen::SetDevice({profile->width, profile->height, profile->dpi, profile->safeArea});
        UI::UiBridge uiBridge;
        WindowSettings window;
        window.profile = profile->name;
        window.headless = headless;
        if (!PlatformSystem::Current().OpenWindow(window)) {
            fmt::print(stderr, "tanglet: no window could be opened (try --headless)\n");
            Application::SetCurrent(nullptr);
            return fail();
        }
        // Headless, frames are drawn only when a screenshot needs one: the
        // game runs as fast as the machine allows.
        RenderSystem::Current().SetDrawingFrames(!headless);

        Scene* scene = SceneManager::LoadScene(sceneName);
        if (!scene) {
            fmt::print(stderr, "tanglet: could not load scene '{}' from {}\n", sceneName, Resources::Root().string());
            Application::SetCurrent(nullptr);
            return fail();
        }
        SceneManager::SetActiveScene(scene);
        size_t objects = 0, components = 0;
        for (GameObject* root : scene->GetRootGameObjects()) objects += CountObjects(*root, components);
        fmt::print("loaded scene {}: {} root objects, {} objects, {} components\n", sceneName,
                   scene->GetRootGameObjects().size(), objects, components);
        GameManager* gameManager = GameManager::FindIn(*scene);
        Ref<GameManager> gm(gameManager);

        std::unique_ptr<AutoPlayer> bot;
        if (s.autoplay) {
            if (!gameManager) {
                fmt::print(stderr, "tanglet: --autoplay needs a scene with the game (\"Main\"), not '{}'\n", sceneName);
                Application::SetCurrent(nullptr);
                return fail();
            }
            bot = std::make_unique<AutoPlayer>(*gameManager, s.levels);
            bot->SetBuyFurniture(s.buy);
            bot->onBought = [](const AutoPlayer::Bought& b) {
                fmt::print("my room     bought {} (id {}) for {} gems, {} left\n", b.name, b.id, b.cost, b.gemsLeft);
                std::fflush(stdout);
            };
            bot->onCleared = [](const AutoPlayer::Cleared& c) {
                fmt::print("level {:>3}  {:<12} cleared in {:6.2f} s  gems {}\n", c.index, c.level, c.seconds, c.gems);
                std::fflush(stdout);
            };
        }
        InputRecording recording;
        if (!s.record.empty()) recording.StartRecording();
        if (replay) recording.StartReplay(replay->entries);

        // The first rule that applies wins: the replay's length, then an explicit frame count,
        // then 60 frames for a headless run that nothing else would end, else -1 for no limit. A
        // plain headless run stops after 60 frames; with a bot and three levels it gets -1 and the
        // bot decides.
        const long frameLimit = replay ? static_cast<long>(replay->frames)
                                : s.frames >= 0 ? s.frames
                                : (headless && !s.screenshot && !(bot && s.levels > 0)) ? kDefaultHeadlessFrames
                                                                                        : -1;
        // Three levels allow 540 seconds of game time. It is consulted only when no frame limit is
        // set.
        const double gameTimeLimit = bot && s.levels > 0 ? kGameSecondsPerLevel * s.levels : -1.0;
        bool shotTaken = false;
        FramePacer pacer;
        pacer.SetTargetFrameRate(60);
        // A window shows the game at the speed of the wall clock; headless
        // runs, recordings and replays step the fixed delta so that they can
        // be repeated frame for frame.
        const bool fixedDelta = headless || !s.record.empty() || replay.has_value();
        float delta = kFrameDelta;
        // The result is dropped, so the first frame steps kFrameDelta however long loading took.
        if (!headless) pacer.WaitForNextFrame();
        uint64_t frame = 0;
        // Checked before each frame. A quit request comes first, and a frame limit overrides all
        // the conditions below it. Without either, a headless run needs both the bot's levels and
        // the screenshot done, and a goal that was not asked for counts as done.
        auto finished = [&] {
            if (app.IsQuitRequested()) return true;
            if (frameLimit >= 0) return static_cast<long>(frame) >= frameLimit;
            if (gameTimeLimit > 0 && Time::GameTime() > gameTimeLimit) return true;
            const bool levelsDone = !(bot && s.levels > 0) || bot->Finished();
            const bool shotDone = !s.screenshot || shotTaken;
            // A window stays open until it is closed or the bot is done.
            if (!headless) return bot && s.levels > 0 && levelsDone;
            return levelsDone && shotDone;
        };
        while (!finished()) {
            // Recording and replay both see the number of frames already run, starting at 0, so it
            // must come before the step and the increment.
            recording.BeforeFrame(frame);
            // The frame that reaches --at is drawn, whatever the run draws otherwise.
            const bool shotFrame = s.screenshot && !shotTaken && Time::GameTime() + kFrameDelta + 1e-6 >= s.at;
            if (headless) RenderSystem::Current().SetDrawingFrames(shotFrame);
            runtime.Frame(delta);
            ++frame;
            if (shotFrame) {
                // Set even if the write fails: the run ends with status 1 instead of trying again
                // on later frames.
                shotTaken = true;
                if (!WriteScreenshot(*s.screenshot)) status = 1;
            }
            if (bot) bot->AfterFrame();
            if (!headless) {
                // The wait happens with a fixed delta too, which keeps a windowed recording or
                // replay at a watchable pace; only the measured time is ignored.
                const double waited = pacer.WaitForNextFrame();
                delta = fixedDelta ? kFrameDelta : static_cast<float>(waited);
            }
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (s.screenshot && !shotTaken) {
            Log::Error("tanglet: the run ended at game time {:.3f} s, before --at {}", Time::GameTime(), s.at);
            status = 1;
        }
        // Reached whenever the run stops early, be it by the time limit, a frame limit or a quit
        // request, so each of these fails a run that asked for levels.
        if (bot && s.levels > 0 && !bot->Finished()) {
            Log::Error("tanglet: the bot cleared {} of {} levels in {:.1f} s of game time", bot->ClearedLevels().size(),
                       s.levels, Time::GameTime());
            status = 1;
        }
        if (!s.record.empty()) {
            std::string error;
            // The frame count is stored with the entries because a replay takes it as its frame
            // limit and so runs just as many frames.
            if (!InputRecording::Write(s.record, {recording.Entries(), frame}, error)) {
                fmt::print(stderr, "tanglet: cannot write the recording: {}\n", error);
                status = 1;
            } else {
                fmt::print("recorded {} input events over {} frames to {}\n", recording.Entries().size(), frame, s.record);
            }
        }
        // Adding 0.5 before the cast rounds to the nearest step, so a quotient of 149.9998 prints
        // as 150 and not 149.
        fmt::print("ran {} frames: game time {:.3f} s, {} physics steps, wall time {:.2f} s ({:.1f} simulated s per wall s)\n",
                   frame, Time::GameTime(), static_cast<long>(runtime.GetClock().fixedTime / Clock::kFixedDeltaTime + 0.5),
                   wall, wall > 0 ? Time::GameTime() / wall : 0.0);
        outcome.stateHash = StateHash::Of(gm.Get());
        fmt::print("state hash: {}\n", StateHash::Hex(outcome.stateHash));
        if (const int signal = Engine::QuitSignals::Received()) fmt::print(stderr, "tanglet: stopped by signal {}\n", signal);
        // The application's exit code counts only when nothing failed earlier; a failed screenshot
        // or recording keeps its 1.
        if (app.IsQuitRequested() && status == 0) status = app.ExitCode();
        outcome.frames = frame;
        outcome.gameSeconds = Time::GameTime();
        outcome.wallSeconds = wall;
        if (bot) outcome.cleared = bot->ClearedLevels();
        if (bot) outcome.bought = bot->Purchases();
    }
    // The sound device has closed with the runtime: a wave file it could not
    // write fails the run like a recording or a screenshot would.
    if (const std::string problem = AudioSystem::WaveFileProblem(); !problem.empty()) {
        fmt::print(stderr, "tanglet: cannot write the sound: {}\n", problem);
        if (status == 0) status = 1;
    }
    PreferenceStore::Close();
    Application::SetCurrent(nullptr);
    outcome.status = status;
    return outcome;
}

}  // namespace Tanglet
