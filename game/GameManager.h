#pragma once
// The one controller of the game scene. It starts the service framework and
// loads the game's data, owns the level on stage and the next one prepared at
// the standby position (shown in the slide; a fresh instance of it is put on
// stage), slides the two studios between levels, reacts to the
// level's reports, pays the gems of a first clear and keeps the progress,
// shows the result panel, offers interstitials between levels, turns the
// player's strokes into cuts and runs the tutorial hand.
//
// Every sequence that spans time is a frame task on this component; waits
// are in game time. States: None -> Transition -> Playing -> ShowingComplete
// -> Result -> (MyRoom -> Result) -> Transition ...

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/core/Resources.h"
#include "engine/core/Task.h"
#include "game/DeadlockRestart.h"
#include "game/LevelOwner.h"
#include "game/PlayData.h"
#include "game/UserInput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class Camera;
class Template;
class TrailRenderer;
class Transform;
namespace UI {
class Button;
class Canvas;
class CanvasGroup;
class RawImage;
class RectTransform;
class Text;
}  // namespace UI
}  // namespace Engine

namespace Brindle::HyperCasual {
class SystemService;
}

namespace Tanglet {

class FurnitureTable;
class GemDisplay;
class GoalImageMaker;
class Level;
class LevelEditor;
class LevelTable;
class MyRoomManager;
class ServiceHub;
class Studio;

class GameManager : public Engine::Component, public LevelOwner, public UserInput::IReceiver {
    TANGLET_COMPONENT(GameManager)
public:
    enum class State : int32_t {
        None = 0,
        Playing = 1,
        ShowingComplete = 2,
        Result = 3,
        Transition = 4,
        MyRoom = 5,
    };
    // The scene's game manager, active or not; null when it has none.
    static GameManager* FindIn(Engine::Scene& scene);

    static constexpr const char* _prefsKeyLevelIndex = "tg_level_index";
    static constexpr float _interstitialInterval = 30.0f;  // seconds of play
    static constexpr int _gemPerLevel = 50;
    static constexpr const char* kFallbackLevelTable = "Gimmick_50";
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kUiFadeSeconds = 0.2f;
    static constexpr float kDeadlockRestartSeconds = 3.0f;
    static constexpr int kNoConnectionToleranceSeconds = 30;

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_systemService", &GameManager::_systemServiceComponent);
        f("_canvas", &GameManager::_canvas);
        f("_levelCompleteTemplate", &GameManager::_levelCompleteTemplate);
        f("_levelContainer", &GameManager::_levelContainer);
        f("_hand", &GameManager::_hand);
        f("_userInput", &GameManager::_userInput);
        f("_levelEditor", &GameManager::_levelEditor);
        f("_trailRenderer", &GameManager::_trailRenderer);
        f("_goalImageMaker", &GameManager::_goalImageMaker);
        f("_retryButton", &GameManager::_retryButton);
        f("_goalImage", &GameManager::_goalImage);
        f("_uiGroup", &GameManager::_uiGroup);
        f("_resultGroup", &GameManager::_resultGroup);
        f("_resultGroupNoMyRoom", &GameManager::_resultGroupNoMyRoom);
        f("_myRoomButtonBadge", &GameManager::_myRoomButtonBadge);
        f("_studio1", &GameManager::_studio1);
        f("_studio2", &GameManager::_studio2);
        f("_gemDisplay", &GameManager::_gemDisplay);
        f("_nextButtons", &GameManager::_nextButtons);
        f("_myRoomButton", &GameManager::_myRoomButton);
        f("_levelText", &GameManager::_levelText);
        f("_levelTableName", &GameManager::_levelTableName);
        f("_materialSettingName", &GameManager::_materialSettingName);
    }

    GameManager();
    ~GameManager() override;

    // Starts the framework, loads the progress and the tables, sets up the
    // studios and the goal-image maker. Once, before the first StartGame.
    void Initialize();
    // Starts the start-level task (its first step runs inside this call).
    void StartGame();

    void OnRetryButton();
    void OnNextButton();
    void OnMyRoomButton();
    void OnCloseMyRoom();
    // Authoring: puts the level `step` entries on (or back) on stage at once.
    // Only while a level is played or its result shown, never in edit mode;
    // false when ignored.
    bool SkipLevel(int step);

    // LevelOwner
    void OnLevelComplete() override;
    void OnLevelFail() override;
    void OnLevelDeadlock() override;
    void OnLevelProgressUpdated(float progress) override;

    // UserInput::IReceiver: screen points in pixels.
    void OnPointerDown(const Engine::Vector3& screenPoint) override;
    void OnPointerUp(const Engine::Vector3& screenPoint) override;
    void OnDrag(const Engine::Vector3& screenPoint) override;
    // Puts the trail under the finger, at the depth the scene gave it.
    void MoveTrail(const Engine::Vector3& screenPoint);

    void Update() override;

    // The game's view of the service framework: the scene's SystemService
    // behind the hub interface, else a stand-in that shows no ads. A hub set
    // from outside is not owned; set it before Initialize.
    ServiceHub& Hub();
    void SetServiceHub(ServiceHub* hub);

    State GetState() const { return _state; }
    Level* CurrentLevel() const;
    Level* NextLevelInstance() const;
    int CurrentLevelIndex() const { return _currentLevelIndex; }
    const PlayData& GetPlayData() const { return _playData; }
    PlayData& GetPlayData() { return _playData; }
    const LevelTable* GetLevelTable() const { return _levelTable.get(); }
    const FurnitureTable* GetFurnitureTable() const { return _furnitureTable.get(); }
    // The room while it is open (null otherwise, and while it loads).
    MyRoomManager* MyRoom() const;
    float InterstitialTimer() const { return _interstitialTimer; }
    void SetInterstitialTimer(float seconds) { _interstitialTimer = seconds; }
    Studio* CurrentStudio() const;
    Studio* NextStudio() const;
    const Engine::Vector3& StudioPosition() const { return _studioPosition; }
    const Engine::Vector3& StudioStandbyPosition() const { return _studioStandbyPosition; }
    const Engine::Vector3& StudioLeavingPosition() const { return _studioLeavingPosition; }
    Engine::GameObject* LevelCompleteInstance() const { return _levelCompleteInstance.Get(); }
    // The result panel in use: without the My Room button until it unlocks.
    Engine::UI::CanvasGroup* ResultGroup() const;
    // The next button of the panel in use (null when the scene has none).
    Engine::UI::Button* ActiveNextButton() const;
    Engine::UI::Button* MyRoomButton() const;
    Engine::GameObject* Hand() const { return _hand.Get(); }
    Engine::TrailRenderer* Trail() const;
    Engine::UI::RectTransform* RetryButton() const;
    // The level editor inside the authoring environment (null elsewhere, once initialized).
    LevelEditor* GetLevelEditor() const;
    // The authoring overrides of the level table and the material setting
    // (empty: the A/B parameters decide); set before Initialize.
    void SetAuthoringOverrides(std::string levelTableName, std::string materialSettingName);
    // Heard on every change of state (programs that drive the game).
    std::function<void(State)> onStateChanged;

    // The cut a drag step makes, for code that watches strokes (the level
    // receives it at the same time).
    std::function<void(const Engine::Vector3& start, const Engine::Vector3& end)> onCutStroke;

    // Scene wiring for programs and tests that build the scene in code.
    struct SceneRefs {
        Engine::UI::Canvas* canvas = nullptr;
        std::shared_ptr<Engine::Template> levelCompleteTemplate;
        Engine::Transform* levelContainer = nullptr;
        Engine::GameObject* hand = nullptr;
        UserInput* userInput = nullptr;
        Engine::TrailRenderer* trailRenderer = nullptr;
        GoalImageMaker* goalImageMaker = nullptr;
        Engine::UI::RectTransform* retryButton = nullptr;
        Engine::UI::RawImage* goalImage = nullptr;
        Engine::UI::CanvasGroup* uiGroup = nullptr;
        Engine::UI::CanvasGroup* resultGroup = nullptr;
        Engine::UI::CanvasGroup* resultGroupNoMyRoom = nullptr;
        Engine::GameObject* myRoomButtonBadge = nullptr;
        Studio* studio1 = nullptr;
        Studio* studio2 = nullptr;
        GemDisplay* gemDisplay = nullptr;
        std::vector<Engine::UI::Button*> nextButtons;
        Engine::UI::Button* myRoomButton = nullptr;
        Engine::UI::Text* levelText = nullptr;
        LevelEditor* levelEditor = nullptr;
    };
    void SetSceneRefs(const SceneRefs& refs);

private:
    Engine::Task StartLevel();
    Engine::Task LevelCompleteTask();
    Engine::Task NextLevel();
    Engine::Task Restore();
    Engine::Task CoShowInterstitialIfNeeded(float delay);
    Engine::Task DisplayTutorial(Engine::Ref<Level> level);
    void PrepareNextLevelIfNeeded(const std::shared_ptr<Engine::Template>& levelTemplate);
    Level* InstantiateLevel(const Engine::Template& levelTemplate, const Engine::Vector3* worldPosition);
    // Takes the level out of the world at once and destroys it.
    void PutAway(Engine::Ref<Level>& level);
    void SetVisible(bool visible);
    void UpdateMyRoomButtonBadge();
    void SaveLevelIndex();
    // Logs an error for every scene reference the game manager needs and
    // lacks; true when nothing is missing. Past it, the required references
    // are used without checks.
    bool CheckReferences() const;
    void SetState(State state);
    void BindButtons();
    void ShowLevelNumber();
    Engine::Camera* MainCamera() const;

    // Scene settings. Every reference is required (CheckReferences) except
    // the four marked optional.
    Engine::Ref<Brindle::HyperCasual::SystemService> _systemServiceComponent;  // optional: none gives the stand-in hub
    Engine::Ref<Engine::UI::Canvas> _canvas;
    Engine::AssetRef<Engine::Template> _levelCompleteTemplate;
    Engine::Ref<Engine::Transform> _levelContainer;
    Engine::Ref<Engine::GameObject> _hand;
    Engine::Ref<UserInput> _userInput;
    Engine::Ref<LevelEditor> _levelEditor;  // optional: authoring only, dropped in a player's game
    Engine::Ref<Engine::TrailRenderer> _trailRenderer;
    Engine::Ref<GoalImageMaker> _goalImageMaker;
    Engine::Ref<Engine::UI::RectTransform> _retryButton;
    Engine::Ref<Engine::UI::RawImage> _goalImage;
    Engine::Ref<Engine::UI::CanvasGroup> _uiGroup;
    Engine::Ref<Engine::UI::CanvasGroup> _resultGroup;
    Engine::Ref<Engine::UI::CanvasGroup> _resultGroupNoMyRoom;
    Engine::Ref<Engine::GameObject> _myRoomButtonBadge;
    Engine::Ref<Studio> _studio1;
    Engine::Ref<Studio> _studio2;
    // Optional: the counter and the level number only show what _playData
    // and _currentLevelIndex hold; no rule of the game reads them.
    Engine::Ref<GemDisplay> _gemDisplay;
    std::vector<Engine::Ref<Engine::UI::Button>> _nextButtons;
    Engine::Ref<Engine::UI::Button> _myRoomButton;
    Engine::Ref<Engine::UI::Text> _levelText;
    std::string _levelTableName;       // authoring override
    std::string _materialSettingName;  // authoring override

    // Run time.
    ServiceHub* _systemService = nullptr;
    std::unique_ptr<ServiceHub> _ownHub;
    Engine::Ref<Level> _currentLevel;
    Engine::Ref<Level> _nextLevel;
    int32_t _currentLevelIndex = 0;
    std::shared_ptr<LevelTable> _levelTable;
    std::shared_ptr<FurnitureTable> _furnitureTable;
    Engine::Ref<MyRoomManager> _myRoom;
    State _state = State::None;
    Engine::Ref<Engine::GameObject> _levelCompleteInstance;
    Engine::Vector3 _lastDragPoint{0.0f};
    bool _dragging = false;
    float _interstitialTimer = 0.0f;
    Engine::Ref<Studio> _currentStudio;
    Engine::Ref<Studio> _nextStudio;
    Engine::Vector3 _studioPosition{0.0f};
    Engine::Vector3 _studioStandbyPosition{0.0f};
    Engine::Vector3 _studioLeavingPosition{0.0f};
    PlayData _playData;
    DeadlockRestart _deadlockRestart;
    bool _levelChangePending = false;  // a NextLevel or Restore task is waiting
    std::vector<std::pair<Engine::Ref<Engine::UI::Button>, uint32_t>> _buttonListeners;
    bool _initialized = false;
};

}  // namespace Tanglet
