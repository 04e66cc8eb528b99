/*
 * Applies the frame rate and the screen fit first, then starts the game manager, whose Initialize
 * runs before its StartGame.
 */
#include "engine/core/FieldTraits.h"
#include "game/Main.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/GameManager.h"
#include "game/ScreenUtility.h"

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(Main)

void Main::Start() {
    Engine::Time::SetTargetFrameRate(kTargetFrameRate);
    // Single touch needs nothing here: the platform layer tracks one pointer.
    ScreenUtility::AdjustCameraAndCanvasScaler(_mainCamera.Get(), _canvasScaler.Get());
    StartGame();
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

}  // namespace Tanglet
