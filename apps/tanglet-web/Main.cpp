// tanglet in a web page: the same game session as the desktop program, its
// frames driven by the browser (engine/platform/web). The page passes the
// options (web/tanglet-page.js): --data-dir for the folder kept in
// IndexedDB, --autoplay --levels N from ?autoplay=N, --device NAME.
// The game's state changes are printed as they happen, so the page's console
// (and the browser harness) can follow the run.

#include "apps/tanglet-web/AllocationCount.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/platform/ProgramStartup.h"
#include "engine/platform/RunLoop.h"
#include "engine/platform/web/Browser.h"
#include "game/GameManager.h"
#include "game/session/GameSession.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "hypercasual/NoConnectionWindow.h"
#include "hypercasual/SystemService.h"
#include "hypercasual/debug/DebugMenuBase.h"
#include "sdk/common/ProgramOptions.h"

#include <fmt/format.h>

#include <cstdio>
#include <optional>

using namespace Engine;
using Tanglet::GameManager;
using Tanglet::GameSession;

namespace {

const char* StateName(GameManager::State state) {
    switch (state) {
        case GameManager::State::None: return "None";
        case GameManager::State::Playing: return "Playing";
        case GameManager::State::ShowingComplete: return "ShowingComplete";
        case GameManager::State::Result: return "Result";
        case GameManager::State::Transition: return "Transition";
        case GameManager::State::MyRoom: return "MyRoom";
    }
    return "?";
}

// Prints "game: <state> level <n> gems <g>" when one of them changes, the
// no-connection window's coming and going, and the debug menu's: when it
// shows, where its switches and its close button lie on the screen (in
// the game's pixels, from the bottom left), so that a finger can find them.
class StateReport {
public:
    void AfterFrame() {
        Scene* scene = SceneManager::GetActiveScene();
        if (!scene) return;
        if (!_game) _game = Ref<GameManager>(GameManager::FindIn(*scene));
        GameManager* game = _game.Get();
        if (!game) return;
        const GameManager::State state = game->GetState();
        const int level = game->CurrentLevelIndex() + 1;
        const int gems = game->GetPlayData().gemAmount;
        const bool changed = state != _state || level != _level || gems != _gems;
        if (changed) {
            _state = state;
            _level = level;
            _gems = gems;
            fmt::print("game: {} level {} gems {}\n", StateName(state), level, gems);
        }
        // Looked for only when the game changes state, so that steady frames
        // stay off the heap (the framework makes the window as it starts).
        if (!_window && changed) {
            for (GameObject* root : scene->GetRootGameObjects())
                if (auto* w = root->GetComponentInChildren<Brindle::HyperCasual::NoConnectionWindow>(true)) {
                    _window = Ref<Brindle::HyperCasual::NoConnectionWindow>(w);
                    break;
                }
        }
        const bool shown = _window && _window->Visible();
        if (shown != _windowShown) {
            _windowShown = shown;
            fmt::print("game: no-connection window {}\n", shown ? "shown" : "hidden");
        }
        ReportDebugMenu(*scene, changed);
    }

private:
    static Engine::Vector2 Centre(Engine::UI::RectTransform& rect) {
        const auto c = rect.GetWorldCorners();
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }

    void ReportDebugMenu(Scene& scene, bool changed) {
        if (!_hub && changed)
            for (GameObject* root : scene.GetRootGameObjects())
                if (auto* hub = root->GetComponentInChildren<Brindle::HyperCasual::SystemService>(true)) {
                    _hub = Ref<Brindle::HyperCasual::SystemService>(hub);
                    break;
                }
        Brindle::HyperCasual::DebugMenuBase* menu = _hub ? _hub->debugMenu.Get() : nullptr;
        const bool shown = menu && menu->Visible();
        if (shown == _menuShown) return;
        _menuShown = shown;
        if (!shown) {
            fmt::print("game: debug menu hidden\n");
            return;
        }
        fmt::print("game: debug menu shown on a screen of {}x{}\n", Engine::Screen::Width(), Engine::Screen::Height());
        for (const Ref<Engine::UI::Toggle>& ref : menu->SwitchToggles()) {
            Engine::UI::Toggle* toggle = ref.Get();
            if (!toggle || !toggle->IsActiveAndEnabled()) continue;
            auto* rect = toggle->GetComponent<Engine::UI::RectTransform>();
            auto* label = toggle->GetComponentInChildren<Engine::UI::Text>();
            if (!rect || !label) continue;
            const Engine::Vector2 at = Centre(*rect);
            fmt::print("game: debug switch \"{}\" {} at {:.0f} {:.0f}\n", label->GetText(), toggle->IsOn() ? "on" : "off",
                       at.x, at.y);
        }
        if (Engine::UI::Button* close = menu->closeButton.Get())
            if (auto* rect = close->GetComponent<Engine::UI::RectTransform>()) {
                const Engine::Vector2 at = Centre(*rect);
                fmt::print("game: debug menu close at {:.0f} {:.0f}\n", at.x, at.y);
            }
    }

    Ref<GameManager> _game;
    Ref<Brindle::HyperCasual::SystemService> _hub;
    bool _menuShown = false;
    Ref<Brindle::HyperCasual::NoConnectionWindow> _window;
    GameManager::State _state = GameManager::State::None;
    int _level = -1;
    int _gems = -1;
    bool _windowShown = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    CommandLine cl("tanglet", "The game in a web page; the page passes these options.");
    cl.SharedOptions()
        .Flag("autoplay", "a player bot plays through the real input path")
        .Value("levels", "N", "with --autoplay: end after N cleared levels, one line per level")
        .Flag("buy", "with --autoplay: after a clear, buy the cheapest affordable furniture in My Room")
        .Flag("fixed-delta",
              "step 1/60 s of game time every frame whatever the browser's frame rate, so that a run "
              "repeats frame for frame (the desktop's headless runs step the same)");
    ProgramStartup::AddDisplayOptions(cl);
    cl.ParseOrExit(argc, argv);

    GameSession::Settings s;
    // The phone's own screen unless a fixed profile is asked for.
    s.device = cl.Has("device") ? ProgramStartup::ChooseDisplay(cl).profile->name : Web::DefineBrowserProfile();
    s.autoplay = cl.Has("autoplay");
    const auto levels = cl.GetInteger("levels", 0, 0, 1000000);
    if (!levels) cl.FailAndExit(cl.Error());
    s.levels = static_cast<int>(*levels);
    s.buy = cl.Has("buy") && s.autoplay;
    s.fixedDelta = cl.Has("fixed-delta");
    if (const std::string problem = cl.SharedFolderProblem(); !problem.empty()) {
        fmt::print(stderr, "tanglet: {}\n", problem);
        return 1;
    }
    s.dataDir = cl.Get("data-dir", "");
    s.assets = cl.Get("assets", "");
    AudioSystem::ConfigureForProgram(std::nullopt, false);
    // The session and what it reads outlive main: the browser calls back into them.
    static CommandLine* options = &cl;
    s.configure = [] {
        Sdk::ApplyProgramOptions(*options);
        // The browser's online state answers from here on (the debug menu's
        // switch still overrides it), unless the run starts offline.
        if (!options->Has("offline")) Application::Current().SetInternetReachability(std::nullopt);
    };
    static auto* session = new GameSession(s);
    static auto* report = new StateReport;
    if (!session->Start()) {
        session->Finish();
        return 1;
    }
    RunLoop* loop = session->Loop();
    loop->afterFrame = [inner = loop->afterFrame] {
        if (inner) inner();
        report->AfterFrame();
    };
    Web::SetAllocationCounter(&TangletWeb::MainThreadAllocations);
    loop->Run([] {
        const GameSession::Outcome outcome = session->Finish();
        fmt::print("tanglet: the run ended with status {}\n", outcome.status);
    });
    return 0;
}
