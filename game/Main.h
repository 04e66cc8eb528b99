#pragma once
// The entry component of the "Main" scene: sets 60 frames per second and
// single touch, fits the main camera and the interface scaler to the screen
// and hands over to the game manager, whose start-level task puts the first
// level on stage within this component's start.
//
// It also answers the back key (Escape on a keyboard, the back key of a
// phone) as a phone game does: it closes what lies on top, the debug menu
// first and then My Room, and quits the game when nothing is open; quitting
// saves as any quit does.

#include "engine/core/Component.h"
#include "engine/core/InputEvent.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"

namespace Brindle::HyperCasual {
class SystemService;
}

namespace Tanglet {

class GameManager;

class Main : public Engine::Component {
    TANGLET_COMPONENT(Main)
public:
    static constexpr int kTargetFrameRate = 60;
    static constexpr int32_t kBackKey = Engine::Key::Escape;

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_mainCamera", &Main::_mainCamera);
        f("_gameManager", &Main::_gameManager);
        f("_canvasScaler", &Main::_canvasScaler);
        f("_systemService", &Main::_systemService);
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Initializes the game manager and starts its first level.
    void StartGame();

    // What the back key did.
    enum class Back : int32_t { ClosedDebugMenu = 0,
                                ClosedMyRoom = 1,
                                Quit = 2,
                                Nothing = 3 };
    Back OnBackKey();

private:
    Engine::Ref<Engine::Camera> _mainCamera;
    Engine::Ref<GameManager> _gameManager;
    Engine::Ref<Engine::UI::CanvasScaler> _canvasScaler;
    Engine::Ref<Brindle::HyperCasual::SystemService> _systemService;
    int _inputToken = 0;
};

}  // namespace Tanglet
