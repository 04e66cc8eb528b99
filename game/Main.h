#pragma once
// The entry component of the "Main" scene: sets 60 frames per second and
// single touch, fits the main camera and the interface scaler to the screen
// and hands over to the game manager, whose start-level task puts the first
// level on stage within this component's start.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"

namespace Tanglet {

class GameManager;

class Main : public Engine::Component {
    TANGLET_COMPONENT(Main)
public:
    static constexpr int kTargetFrameRate = 60;

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_mainCamera", &Main::_mainCamera);
        f("_gameManager", &Main::_gameManager);
        f("_canvasScaler", &Main::_canvasScaler);
    }

    void Start() override;
    // Initializes the game manager and starts its first level.
    void StartGame();

private:
    Engine::Ref<Engine::Camera> _mainCamera;
    Engine::Ref<GameManager> _gameManager;
    Engine::Ref<Engine::UI::CanvasScaler> _canvasScaler;
};

}  // namespace Tanglet
