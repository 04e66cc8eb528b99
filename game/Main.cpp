#include "engine/core/FieldTraits.h"
#include "game/Main.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformSystem.h"
#include "game/GameManager.h"
#include "game/ScreenUtility.h"
#include "game/myroom/MyRoomManager.h"
#include "hypercasual/SystemService.h"
#include "hypercasual/debug/DebugMenuBase.h"
#include "hypercasual/debug/DeveloperOverlay.h"

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(Main)

void Main::Awake() {
    _inputToken = Engine::PlatformSystem::Current().AddInputListener([this](const Engine::InputEvent& e) {
        if (e.type == Engine::InputEventType::KeyDown && e.key == kBackKey) OnBackKey();
    });
}

void Main::OnDestroy() {
    if (auto* platform = Engine::PlatformSystem::Find()) platform->RemoveInputListener(_inputToken);
    _inputToken = 0;
}

void Main::Start() {
    Engine::Time::SetTargetFrameRate(kTargetFrameRate);
    // Single touch needs nothing here: the platform layer tracks one pointer.
    ScreenUtility::AdjustCameraAndCanvasScaler(_mainCamera.Get(), _canvasScaler.Get());
    StartGame();
    // The developer overlay next to the hub shows the game's interstitial clock.
    if (auto* hub = _systemService.Get())
        if (auto* overlay = hub->GetComponent<Brindle::HyperCasual::DeveloperOverlay>())
            overlay->interstitialClock = [gm = _gameManager] { return gm ? gm->InterstitialTimer() : 0.0f; };
}

void Main::StartGame() {
    GameManager* gameManager = _gameManager.Get();
    // Without a manager the frame rate and screen fit stay applied; only the game does not start.
    if (!gameManager) {
        Engine::Log::Error("Main: the scene gives no game manager; nothing to start");
        return;
    }
    gameManager->Initialize();
    gameManager->StartGame();
}

Main::Back Main::OnBackKey() {
    // The debug menu lies over everything of the game, My Room included.
    if (auto* hub = _systemService.Get())
        if (auto* menu = hub->debugMenu.Get(); menu && menu->Visible()) {
            menu->OnClickClose();
            return Back::ClosedDebugMenu;
        }
    if (GameManager* gm = _gameManager.Get(); gm && gm->GetState() == GameManager::State::MyRoom) {
        // While a purchase is being revealed the room refuses to close, as
        // its own close button does; the key then does nothing.
        MyRoomManager* room = gm->MyRoom();
        if (!room || room->GetState() == MyRoomManager::State::Unlocking) return Back::Nothing;
        room->OnBackButton();
        return Back::ClosedMyRoom;
    }
    Engine::Log::Info("Main: back key, quitting");
    Engine::Application::Current().Quit(0);
    return Back::Quit;
}

}  // namespace Tanglet
