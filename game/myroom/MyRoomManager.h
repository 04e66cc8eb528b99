#pragma once
// The root of the scene "MyRoom", the game's decoration mode: a furnished
// corner room seen through an orbiting camera, a row of purchase buttons and
// the room's own gem counter. The game manager opens it from its result
// screen (Load puts the scene on top of the game's); gems from the shared
// progress record buy the furniture of the shared furniture table. A
// purchase is spent and saved before its reveal plays (the camera turns to
// the piece, gems fly to it, it pops into place), so an interruption at any
// point keeps it. The back button hands control back to the game manager.
//
// States: Opening (the introduction, 1.8 s) -> Viewing <-> Unlocking.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "game/GemDisplay.h"
#include "game/PlayData.h"
#include "game/UserInput.h"
#include "game/myroom/FurnitureButton.h"
#include "game/myroom/FurnitureTable.h"
#include "game/myroom/MyRoomCamera.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tanglet {

class GameManager;

class MyRoomManager : public Engine::Component, public UserInput::IReceiver {
    TANGLET_COMPONENT(MyRoomManager)
public:
    enum class State : int32_t {
        Opening = 0,
        Viewing = 1,
        Unlocking = 2,
    };

    static constexpr const char* _sceneName = "MyRoom";
    static constexpr const char* kFurnitureAtlas = "UI/FurnitureAtlas";  // the buttons' pictures
    // Introduction, seconds.
    static constexpr float kIntroFadeSeconds = 0.5f;
    static constexpr float kIntroHoldSeconds = 0.8f;
    // Reveal, seconds.
    static constexpr float kButtonFadeSeconds = 0.2f;
    static constexpr float kLookAtSeconds = 0.5f;
    static constexpr float kEffectDelaySeconds = 0.05f;
    static constexpr float kEffectSeconds = 2.0f;
    static constexpr float kPopSeconds = 0.15f;
    static constexpr float kAfterPopSeconds = 0.2f;

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_camera", &MyRoomManager::_camera);
        f("_canvasScaler", &MyRoomManager::_canvasScaler);
        f("_userInput", &MyRoomManager::_userInput);
        f("_buttonGroup", &MyRoomManager::_buttonGroup);
        f("_furnitureButtons", &MyRoomManager::_furnitureButtons);
        f("_gemDisplay", &MyRoomManager::_gemDisplay);
        f("_furnitures", &MyRoomManager::_furnitures);
        f("_furnitureUnlockEffect", &MyRoomManager::_furnitureUnlockEffect);
        f("_introductionGroup", &MyRoomManager::_introductionGroup);
        f("_backButton", &MyRoomManager::_backButton);
    }

    ~MyRoomManager() override;

    // Loads the scene "MyRoom" on top of the loaded ones and, once it is
    // there, initializes its manager and calls back with it; the callback
    // gets null (after an error in the log) when the scene or its manager is
    // missing. The record and the table are borrowed and must outlive the room.
    static void Load(GameManager* gameManager, PlayData& playData, const FurnitureTable* furnitureTable,
                     std::function<void(MyRoomManager*)> callback);

    // Prepares the room for the record and the table and starts the
    // introduction. The game manager may be null (the room on its own).
    void Initialize(GameManager* gameManager, PlayData* playData, const FurnitureTable* furnitureTable);
    // Fills the buttons with the next offers.
    void UpdateButtons();
    // Buys a piece (only while Viewing and when it is affordable and not yet bought).
    void OnFurnitureButton(const FurnitureData& furnitureData);
    // Leaves the room (not while a purchase is revealed).
    void OnBackButton();

    // UserInput::IReceiver: a drag turns the camera.
    void OnPointerDown(const Engine::Vector3& screenPoint) override;
    void OnDrag(const Engine::Vector3& screenPoint) override;
    void OnPointerUp(const Engine::Vector3& screenPoint) override;

    State GetState() const { return _state; }
    MyRoomCamera* Camera() const { return _camera.Get(); }
    GemDisplay* GetGemDisplay() const { return _gemDisplay.Get(); }
    const std::vector<Engine::Ref<FurnitureButton>>& FurnitureButtons() const { return _furnitureButtons; }
    const std::vector<Engine::Ref<Engine::GameObject>>& Furnitures() const { return _furnitures; }
    Engine::GameObject* UnlockEffect() const { return _furnitureUnlockEffect.Get(); }
    Engine::UI::CanvasGroup* ButtonGroup() const { return _buttonGroup.Get(); }
    Engine::UI::CanvasGroup* IntroductionGroup() const { return _introductionGroup.Get(); }
    Engine::UI::Button* BackButton() const { return _backButton.Get(); }
    // The piece object of that name, or null.
    Engine::GameObject* FindFurniture(const std::string& name) const;
    // Heard on every change of state (programs that drive the room).
    std::function<void(State)> onStateChanged;

    // A room opened without the game (its own scene started alone) prepares
    // itself from the stored progress.
    void Start() override;

private:
    Engine::Task Reveal(Engine::Ref<Engine::GameObject> piece);
    void SetState(State state);
    void CheckContent() const;

    // Scene settings.
    Engine::Ref<MyRoomCamera> _camera;
    Engine::Ref<Engine::UI::CanvasScaler> _canvasScaler;
    Engine::Ref<UserInput> _userInput;
    Engine::Ref<Engine::UI::CanvasGroup> _buttonGroup;
    std::vector<Engine::Ref<FurnitureButton>> _furnitureButtons;
    Engine::Ref<GemDisplay> _gemDisplay;
    std::vector<Engine::Ref<Engine::GameObject>> _furnitures;
    Engine::Ref<Engine::GameObject> _furnitureUnlockEffect;
    Engine::Ref<Engine::UI::CanvasGroup> _introductionGroup;
    Engine::Ref<Engine::UI::Button> _backButton;

    // Run time.
    Engine::Ref<GameManager> _gameManager;
    PlayData* _playData = nullptr;
    const FurnitureTable* _furnitureTable = nullptr;
    // What a room on its own uses in place of the game's.
    std::unique_ptr<PlayData> _ownPlayData;
    std::shared_ptr<FurnitureTable> _ownFurnitureTable;
    State _state = State::Opening;
    Engine::Vector3 _lastDragPoint{0.0f};
    bool _dragging = false;
    bool _initialized = false;
    uint32_t _backListener = 0;
};

}  // namespace Tanglet
