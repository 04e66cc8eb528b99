/*
 * Drives the game loop: Initialize checks the scene and loads the record and tables, StartGame
 * puts the first level on stage, and from then on the level's reports and the buttons start tasks
 * that move the state. A clear goes from Playing through ShowingComplete to Result, and StartLevel
 * passes through Transition back to Playing. The state and the pending-change flag are what the
 * button handlers test before they act, so a press at the wrong moment is dropped. Levels, studios
 * and the room are held as references that may turn null while a task waits, so they are tested
 * again after a wait.
 */
#include "engine/core/FieldTraits.h"
#include "game/GameManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Waits.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tween/TargetTweens.h"
#include "engine/tween/WaitForTween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/ABTestParameters.h"
#include "game/GameSettings.h"
#include "game/GemDisplay.h"
#include "game/GoalImageMaker.h"
#include "game/Level.h"
#include "game/LevelTable.h"
#include "game/LocalServiceHub.h"
#include "game/Silhouette.h"
#include "game/Studio.h"
#include "game/SystemServiceHub.h"
#include "game/TutorialHand.h"
#include "game/leveleditor/LevelEditor.h"
#include "game/myroom/FurnitureTable.h"
#include "game/myroom/MyRoomManager.h"
#include "hypercasual/SystemService.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(GameManager)

using Engine::Ref;
using Engine::Vector3;

namespace {

// After the celebration starts, a first clear waits 1.4 + 0.4 = 1.8 s and a replay waits 1.8 s, so
// the result panel comes up at the same moment in both. Change them together to keep that.
constexpr float kFirstClearRewardDelay = 1.4f;  // after the celebration starts
constexpr float kRewardToResult = 0.4f;
constexpr float kReplayToResult = 1.8f;
constexpr float kPrepareSteps = 0.2f;

}  // namespace

GameManager::GameManager() = default;

// The buttons belong to the scene and may outlive this object, so each listener is taken off by
// the id kept from BindButtons. A button that went first reads as null and is skipped.
GameManager::~GameManager() {
    for (auto& [button, id] : _buttonListeners)
        if (button) button->OnClick().RemoveListener(id);
}

// Chooses the services on first use: a hub given through SetServiceHub wins, then one wrapped
// around the scene's service component, then a local one. _systemService may point into _ownHub,
// so the two have to change together.
ServiceHub& GameManager::Hub() {
    if (!_systemService) {
        if (_systemServiceComponent) _ownHub = std::make_unique<SystemServiceHub>(*_systemServiceComponent);
        else _ownHub = std::make_unique<LocalServiceHub>();
        _systemService = _ownHub.get();
    }
    return *_systemService;
}

GameManager* GameManager::FindIn(Engine::Scene& scene) {
    for (Engine::GameObject* root : scene.GetRootGameObjects())
        if (auto* gm = root->GetComponentInChildren<GameManager>(true)) return gm;
    return nullptr;
}

Level* GameManager::CurrentLevel() const { return _currentLevel.Get(); }
Level* GameManager::NextLevelInstance() const { return _nextLevel.Get(); }
Studio* GameManager::CurrentStudio() const { return _currentStudio.Get(); }
Studio* GameManager::NextStudio() const { return _nextStudio.Get(); }
Engine::UI::Button* GameManager::MyRoomButton() const { return _myRoomButton.Get(); }
Engine::TrailRenderer* GameManager::Trail() const { return _trailRenderer.Get(); }
Engine::UI::RectTransform* GameManager::RetryButton() const { return _retryButton.Get(); }
LevelEditor* GameManager::GetLevelEditor() const { return _levelEditor.Get(); }

// A given hub stays the caller's property and has to outlive its use here. Passing null only
// clears the pointer, and the next Hub() call builds an own hub again.
void GameManager::SetServiceHub(ServiceHub* hub) {
    if (hub) _ownHub.reset();
    _systemService = hub;
}

// Stores the references without judging them. It has to run before Initialize, which checks them
// and attaches the button listeners once; a button handed over later would get no listener.
void GameManager::SetSceneRefs(const SceneRefs& r) {
    _canvas = r.canvas;
    _levelCompleteTemplate = Engine::AssetRef<Engine::Template>(r.levelCompleteTemplate);
    _levelContainer = r.levelContainer;
    _hand = r.hand;
    _userInput = r.userInput;
    _trailRenderer = r.trailRenderer;
    _goalImageMaker = r.goalImageMaker;
    _retryButton = r.retryButton;
    _goalImage = r.goalImage;
    _uiGroup = r.uiGroup;
    _resultGroup = r.resultGroup;
    _resultGroupNoMyRoom = r.resultGroupNoMyRoom;
    _myRoomButtonBadge = r.myRoomButtonBadge;
    _studio1 = r.studio1;
    _studio2 = r.studio2;
    _gemDisplay = r.gemDisplay;
    _nextButtons.clear();
    for (Engine::UI::Button* b : r.nextButtons) _nextButtons.emplace_back(b);
    _myRoomButton = r.myRoomButton;
    _levelText = r.levelText;
    _levelEditor = r.levelEditor;
}

// Both names count only when the application runs as the editor, and an empty one leaves the
// tested parameter's choice in force. Initialize reads them, so they have to be set before it.
void GameManager::SetAuthoringOverrides(std::string levelTableName, std::string materialSettingName) {
    _levelTableName = std::move(levelTableName);
    _materialSettingName = std::move(materialSettingName);
}

// The new state is stored before the listener is called, so a listener that asks for the state
// sees the new one. Setting the state it already has notifies nobody.
void GameManager::SetState(State state) {
    if (_state == state) return;
    _state = state;
    if (onStateChanged) onStateChanged(state);
}

// The game scene's own main camera, whichever scene is active.
Engine::Camera* GameManager::MainCamera() const { return Engine::Camera::MainIn(GetGameObject().GetScene()); }

// ---- start-up ------------------------------------------------------------------

bool GameManager::CheckReferences() const {
    // Goes through the whole list instead of stopping at the first gap, so one run logs everything
    // the scene lacks. The gem display, level text, level editor and next buttons are not listed
    // here; their uses test for null instead.
    bool ok = true;
    auto require = [&](bool present, const char* what) {
        if (present) return;
        Engine::Log::Error("GameManager \"{}\": the scene gives no {}", Name(), what);
        ok = false;
    };
    require(bool(_canvas), "canvas (_canvas)");
    require(bool(_levelCompleteTemplate), "celebration template (_levelCompleteTemplate)");
    require(bool(_levelContainer), "level container (_levelContainer)");
    require(bool(_hand), "tutorial hand (_hand)");
    require(bool(_userInput), "cutting surface (_userInput)");
    require(bool(_trailRenderer), "finger trail (_trailRenderer)");
    require(bool(_goalImageMaker), "goal-image maker (_goalImageMaker)");
    require(bool(_retryButton), "retry button (_retryButton)");
    require(bool(_goalImage), "goal thumbnail (_goalImage)");
    require(bool(_uiGroup), "in-game interface group (_uiGroup)");
    require(bool(_resultGroup), "result panel (_resultGroup)");
    require(bool(_resultGroupNoMyRoom), "result panel without My Room (_resultGroupNoMyRoom)");
    require(bool(_myRoomButtonBadge), "My Room badge (_myRoomButtonBadge)");
    require(bool(_myRoomButton), "My Room button (_myRoomButton)");
    require(bool(_studio1), "first studio (_studio1)");
    require(bool(_studio2), "second studio (_studio2)");
    // Asked only when the studio itself is there, so a missing studio is logged once and is not
    // dereferenced.
    if (_studio1) require(_studio1->Silhouette() != nullptr, "silhouette on the first studio (_studio1)");
    if (_studio2) require(_studio2->Silhouette() != nullptr, "silhouette on the second studio (_studio2)");
    return ok;
}

void GameManager::Initialize() {
    // A scene that lacks a part the game needs is told once, here, and plays
    // nothing; past this point the required references are there.
    if (!CheckReferences()) return;
    // The order matters: the hub is started with the test entries, then the parameters are read
    // from it, and only after that may the data version, table name and unlock level be asked for
    // below.
    ServiceHub& hub = Hub();
    hub.ManualStart(ABTestParameters::ABTestEntries());
    ABTestParameters::InitializeParameters(hub);
    hub.CreateNoConnectionWindow(_canvas->GetTransform(), float(kNoConnectionToleranceSeconds));

    _playData = PlayData::Load(ABTestParameters::DataVersion());
    if (_gemDisplay) _gemDisplay->Initialise(_playData.gemAmount);
    _furnitureTable = FurnitureTable::Load(_playData.dataVersion);
    // A record whose version has no furniture table falls back to version 1. If that is missing
    // too, the table stays null and the game still plays; the badge then stays hidden.
    if (!_furnitureTable && _playData.dataVersion != 1) {
        Engine::Log::Warning("GameManager: no furniture table {} for the record's data version; using version 1",
                             FurnitureTable::PathFor(_playData.dataVersion));
        _furnitureTable = FurnitureTable::Load(1);
    }
    if (!_furnitureTable)
        Engine::Log::Error("GameManager: no furniture table {}; My Room offers nothing", FurnitureTable::PathFor(1));

    _resultGroup->GetGameObject().SetActive(false);
    _resultGroupNoMyRoom->GetGameObject().SetActive(false);

    _currentStudio = _studio1;
    _nextStudio = _studio2;
    // The three places are read once, before a slide has moved anything. Later the studios swap
    // roles and stop elsewhere, so their transforms no longer tell where the stage or standby is.
    _studioPosition = _studio1->GetTransform().Position();
    _studioStandbyPosition = _studio2->GetTransform().Position();
    _studioLeavingPosition = _studioPosition - _studioStandbyPosition;

    const bool editor = Engine::Application::Current().IsEditor();
    std::string tableName = ABTestParameters::LevelTableName();
    if (editor && !_levelTableName.empty()) tableName = _levelTableName;
    _levelTable = LevelTable::Load(tableName);
    if (!_levelTable) _levelTable = LevelTable::Load(kFallbackLevelTable);
    // An empty table is treated like a missing one, so the rest of the code has a single case to
    // test: no table means no template, and StartLevel logs it and leaves.
    if (_levelTable && _levelTable->Entries().empty()) {
        Engine::Log::Error("GameManager: level table \"{}\" has no entries", tableName);
        _levelTable = nullptr;
    }

    // Counts from 0, and a first run without a stored value starts there. Only negative values are
    // corrected here; the upper end is left to the table's LoadTemplate.
    _currentLevelIndex = Engine::PreferenceStore::Current().GetInt(_prefsKeyLevelIndex, 0);
    if (_currentLevelIndex < 0) {
        Engine::Log::Warning("GameManager: stored level index {} is negative; starting at 0", _currentLevelIndex);
        _currentLevelIndex = 0;
    }

    if (editor && !_materialSettingName.empty()) ABTestParameters::SetMaterialSetting(_materialSettingName);
    if (editor) {
        if (_levelEditor) _levelEditor->Initialize(_userInput.Get());
    } else if (_levelEditor) {
        // A player's game carries no authoring aids.
        Engine::Object::Destroy(&_levelEditor->GetGameObject());
        // Clearing the reference at once makes the later editor tests fail from here on, without
        // waiting for the destroyed object to go.
        _levelEditor = nullptr;
    }
    _userInput->Initialize(this);
    _studio1->Initialize();
    _studio2->Initialize();
    _goalImageMaker->Initialize(_goalImage.Get(), _studio1->Silhouette()->GetTransform().Position().z);
    _interstitialTimer = 0.0f;
    BindButtons();
    // Set last, so that StartGame refuses to run after the early return above, when the required
    // references were not all there.
    _initialized = true;
}

void GameManager::BindButtons() {
    // The listener holds a Ref and not a bare this, so a click that arrives after the manager is
    // gone does nothing. The id is kept with its button for the destructor.
    auto bind = [this](Engine::UI::Button* button, void (GameManager::*handler)()) {
        if (!button) return;
        Ref<GameManager> self(this);
        const uint32_t id = button->OnClick().AddListener([self, handler] {
            if (GameManager* gm = self.Get()) (gm->*handler)();
        });
        _buttonListeners.emplace_back(button, id);
    };
    // The retry button is stored as a rectangle, so its Button is looked up here. When it has
    // none, bind skips it and the game runs without a retry click.
    bind(_retryButton->GetGameObject().GetComponent<Engine::UI::Button>(), &GameManager::OnRetryButton);
    for (const Ref<Engine::UI::Button>& b : _nextButtons) bind(b.Get(), &GameManager::OnNextButton);
    bind(_myRoomButton.Get(), &GameManager::OnMyRoomButton);
}

void GameManager::StartGame() {
    if (!_initialized) {
        Engine::Log::Error("GameManager: StartGame without a finished Initialize; no level is put on stage");
        return;
    }
    StartTask(StartLevel());
}

// ---- level start ---------------------------------------------------------------

Level* GameManager::InstantiateLevel(const Engine::Template& levelTemplate, const Vector3* worldPosition) {
    Engine::Transform* parent = _levelContainer.Get();
    Engine::GameObject* instance = nullptr;
    // With a position the level is placed there, as at standby, and the template root's rotation
    // has to be passed along. Without one it takes the template's own pose under the container,
    // which is how played levels are made.
    if (worldPosition) {
        const Engine::Quaternion rotation =
            levelTemplate.Root() ? levelTemplate.Root()->GetTransform().Rotation() : Engine::Quaternion(1, 0, 0, 0);
        instance = Engine::Instantiate(levelTemplate, *worldPosition, rotation, parent);
    } else {
        instance = Engine::Instantiate(levelTemplate, parent);
    }
    if (!instance) return nullptr;
    // The name doubles as the level's identity: StartLevel and PrepareNextLevelIfNeeded compare it
    // with the template's name to tell whether they already hold the right level.
    instance->SetName(levelTemplate.Name());
    Level* level = instance->GetComponent<Level>();
    if (!level) {
        Engine::Log::Error("GameManager: \"{}\" has no Level on its root", levelTemplate.ResourcePath());
        Engine::Object::Destroy(instance);
        return nullptr;
    }
    // Cuts go through the game's camera, not whatever camera the level's
    // scene would offer by itself.
    level->SetCamera(MainCamera());
    level->Initialize(this);
    return level;
}

void GameManager::PrepareNextLevelIfNeeded(const std::shared_ptr<Engine::Template>& levelTemplate) {
    if (!levelTemplate) return;
    // Makes repeated calls cheap: a level of the wanted name at standby is kept, another is
    // replaced. After a clear at index 4 the level for 5 waits here; if SkipLevel(3) then asks for
    // 7, the waiting one is destroyed and 7 is built. A null template leaves standby as it is.
    if (_nextLevel && _nextLevel->GetGameObject().Name() != levelTemplate->Name()) {
        Engine::Object::Destroy(&_nextLevel->GetGameObject());
        _nextLevel = nullptr;
    }
    if (!_nextLevel) _nextLevel = InstantiateLevel(*levelTemplate, &_studioStandbyPosition);
}

void GameManager::PutAway(Engine::Ref<Level>& level) {
    // Out of the world at once, not at the end of the frame: the level put
    // on stage next is made this frame.
    if (Level* l = level.Get()) {
        l->GetGameObject().SetActive(false);
        Engine::Object::Destroy(&l->GetGameObject());
    }
    level = nullptr;
}

void GameManager::ShowLevelNumber() {
    if (_levelText) _levelText->SetText(fmt::format("LEVEL {}", _currentLevelIndex + 1));
}

// Puts the level of the current index on stage in one of two ways: a slide when a different level
// follows a result, a plain rebuild for everything else, such as the first start or a retry. The
// template is looked up before the state changes, so when it is missing the state stays where it
// was.
Engine::Task GameManager::StartLevel() {
    if (_levelCompleteInstance) Engine::Object::Destroy(_levelCompleteInstance.Get());
    _levelCompleteInstance = nullptr;
    std::shared_ptr<Engine::Template> levelTemplate =
        _levelTable ? _levelTable->LoadTemplate(_currentLevelIndex) : nullptr;
    if (!levelTemplate) {
        // The table has said which template is missing; the level on stage stays.
        Engine::Log::Error("GameManager: no level to put on stage for index {}", _currentLevelIndex);
        co_return;
    }
    const std::string& name = levelTemplate->Name();
    Silhouette* silhouette = nullptr;

    if (_state == State::Result && _currentLevel && _currentLevel->GetGameObject().Name() != name) {
        // Slide: the next level and studio come in from standby, the current ones leave.
        SetState(State::Transition);
        PrepareNextLevelIfNeeded(levelTemplate);
        if (!_nextLevel) co_return;
        const auto ease = Engine::Ease::InOutQuad;
        _nextLevel->OnMoveStart();
        Engine::Tweens::Move(_nextLevel->GetTransform(), _studioPosition, kSlideSeconds).SetEase(ease);
        // The incoming studio is put back at standby first, because after the slide before this
        // one it was left at the leaving position. Without the explicit start it would come in
        // from the wrong place.
        Engine::Tweens::Move(_nextStudio->GetTransform(), _studioPosition, kSlideSeconds)
            .From(_studioStandbyPosition)
            .SetEase(ease);
        _currentLevel->OnMoveStart();
        Engine::Tweens::Move(_currentLevel->GetTransform(), _studioLeavingPosition, kSlideSeconds).SetEase(ease);
        // The slide's moves share one duration and ease, so waiting for this single handle stands
        // for waiting for them all.
        const Engine::TweenHandle studioLeaves =
            Engine::Tweens::Move(_currentStudio->GetTransform(), _studioLeavingPosition, kSlideSeconds).SetEase(ease);
        _currentStudio->Silhouette()->Hide();
        // Swapped while the moves still run; they hold the transforms, so they are not disturbed.
        // The old silhouette has to be hidden before this line, and after it _currentStudio means
        // the arriving studio, whose silhouette takes the new goal.
        std::swap(_currentStudio, _nextStudio);
        silhouette = _currentStudio->Silhouette();
        _goalImageMaker->SetGoalImage(levelTemplate, silhouette);
        _goalImage->SetEnabled(false);
        Engine::UI::UiTweens::Fade(*_uiGroup, 0.0f, kUiFadeSeconds).SetEase(Engine::Ease::Linear);

        co_await Engine::WaitForTween{studioLeaves};
        co_await Engine::NextFrame{};
        co_await Engine::NextFrame{};

        // The levels are ours and may have gone while the slide ran (the
        // scene closing); the scene's own parts stay for as long as we do.
        const bool arrived = static_cast<bool>(_nextLevel);
        _goalImage->SetEnabled(true);
        ResultGroup()->GetGameObject().SetActive(false);
        Engine::UI::UiTweens::Fade(*_uiGroup, 1.0f, kUiFadeSeconds).SetEase(Engine::Ease::Linear);
        // The level that slid in is only shown: it hung at standby while the
        // last level was still in the physics world, whose removal would
        // leave its bodies and joints in an order shuffled by the levels
        // before, and it would play unlike the validated level (after a slide
        // from Level_022 the bot was stuck on Level_023 at every timing). A
        // fresh instance, made once both are out of the world, is played.
        PutAway(_currentLevel);
        PutAway(_nextLevel);
        // When the level did not survive the slide, no new one is made and _currentLevel stays
        // null, which the steps below and the input handlers allow for.
        if (arrived) _currentLevel = InstantiateLevel(*levelTemplate, nullptr);
    } else {
        SetState(State::Transition);
        ResultGroup()->GetGameObject().SetActive(false);
        // A retry, or the same template again: the level prepared at standby
        // goes too (it is prepared again at the next clear), so that the
        // level played shares the world with nothing made before it.
        PutAway(_currentLevel);
        PutAway(_nextLevel);
        silhouette = _currentStudio->Silhouette();
        _currentLevel = InstantiateLevel(*levelTemplate, nullptr);
        _goalImageMaker->SetGoalImage(levelTemplate, silhouette);
    }

    // Common end.
    Hub().OnLevelStart(true);
    ShowLevelNumber();
    // Tied to the index and not to a first visit, so the hand also appears when the first level is
    // retried. It runs as its own task, so the level becomes playable without waiting for it.
    if (_currentLevelIndex == 0 && _currentLevel) StartTask(DisplayTutorial(_currentLevel));
    if (_levelEditor && Engine::Application::Current().IsEditor())
        _levelEditor->ChangeLevel(_levelTable->LoadTemplate(_currentLevelIndex), _currentLevel.Get());
    // Set at the very end: Restore and SkipLevel accept only Playing and Result, so neither can
    // start a second level change while this one is under way.
    SetState(State::Playing);
}

Engine::Task GameManager::DisplayTutorial(Ref<Level> level) {
    co_await TutorialHand::Run(std::move(level), _hand, _retryButton);
}

// ---- input ---------------------------------------------------------------------

void GameManager::MoveTrail(const Vector3& screenPoint) {
    // A scene may be without a main camera for a moment (My Room loading).
    Engine::Camera* camera = MainCamera();
    if (!camera) return;
    Engine::Transform& trail = _trailRenderer->GetTransform();
    // The trail keeps its distance from the camera: its own position is projected to get the
    // depth, and the finger's x and y are turned back into a world point at that depth.
    const float depth = camera->WorldToScreenPoint(trail.Position()).z;
    trail.SetPosition(camera->ScreenToWorldPoint(Vector3(screenPoint.x, screenPoint.y, depth)));
}

void GameManager::OnPointerDown(const Vector3& screenPoint) {
    _lastDragPoint = screenPoint;
    _dragging = false;
    MoveTrail(screenPoint);
    // Has to follow the move, or the trail would draw a streak from where the last stroke ended to
    // the new press.
    _trailRenderer->Clear();
    if (GameSettings::recordMode()) {
        _hand->SetActive(true);
        _hand->GetTransform().SetPosition(screenPoint);
    }
}

void GameManager::OnDrag(const Vector3& screenPoint) {
    _dragging = true;
    if (onCutStroke) onCutStroke(_lastDragPoint, screenPoint);
    // Each drag event cuts the segment from the previous point to this one, so strokes have no
    // gaps: a press at x = 100 with drags to 140 and 180 cuts 100 to 140, then 140 to 180.
    if (_currentLevel) _currentLevel->Cut(_lastDragPoint, screenPoint);
    _lastDragPoint = screenPoint;
    MoveTrail(screenPoint);
    if (GameSettings::recordMode()) _hand->GetTransform().SetPosition(screenPoint);
}

void GameManager::OnPointerUp(const Vector3& screenPoint) {
    // A tap cuts only when no drag came since the press; a stroke has already made its cuts along
    // the way.
    if (!_dragging && ABTestParameters::TapCutEnabled() && _currentLevel) _currentLevel->Cut(screenPoint);
    _dragging = false;
    if (GameSettings::recordMode()) _hand->SetActive(false);
}

// ---- level end -----------------------------------------------------------------

void GameManager::OnLevelComplete() {
    // A designer at work on the level is not interrupted by its result.
    if (_levelEditor && _levelEditor->inEditMode()) return;
    StartTask(LevelCompleteTask());
}

void GameManager::OnLevelFail() {
    Hub().OnLevelFail(true);
    // The only sign of a wrong cut is the retry button's pulse; the level
    // plays on and the state stays as it is.
    if (_currentLevel) StartTask(TutorialHand::PulseRetryButton(_currentLevel, _retryButton));
}

void GameManager::OnLevelDeadlock() {
    if (!_currentLevel) return;
    Ref<GameManager> self(this);
    // The call comes seconds later, so the manager is held by a Ref and tested then. Restore also
    // looks at the state again and does nothing if the game is neither playing nor showing a
    // result.
    _deadlockRestart.Schedule(*_currentLevel, [self] {
        if (GameManager* gm = self.Get()) gm->StartTask(gm->Restore());
    });
}

void GameManager::OnLevelProgressUpdated(float) {}

Engine::Task GameManager::LevelCompleteTask() {
    SetState(State::ShowingComplete);
    // The goal image, the standby level and the celebration are started 0.2 s apart, which spreads
    // the loading over several frames. If there is no template for the next index, nothing is
    // prepared and the celebration runs all the same.
    std::shared_ptr<Engine::Template> next = _levelTable ? _levelTable->LoadTemplate(_currentLevelIndex + 1) : nullptr;
    if (next) _goalImageMaker->PrepareGoalImage(next);
    co_await Engine::WaitForSeconds{kPrepareSteps};
    PrepareNextLevelIfNeeded(next);
    co_await Engine::WaitForSeconds{kPrepareSteps};

    _levelCompleteInstance = Engine::Instantiate(*_levelCompleteTemplate.asset, &GetTransform());
    // Gems are paid only for going beyond the highest cleared index. With 4 stored, clearing 5
    // pays and replaying 3 does not; skipping ahead and clearing 8 stores 8, after which 5 to 7
    // pay nothing.
    if (_playData.completedLevelIndex < _currentLevelIndex) {
        _playData.AddGems(_gemPerLevel);
        _playData.completedLevelIndex = _currentLevelIndex;
        // Saved before the waits and the animation, so closing the game during the celebration
        // does not lose the gems.
        _playData.Save();
        co_await Engine::WaitForSeconds{kFirstClearRewardDelay};
        if (_gemDisplay) _gemDisplay->PlayRewardAnimation(_playData.gemAmount);
        co_await Engine::WaitForSeconds{kRewardToResult};
    } else {
        co_await Engine::WaitForSeconds{kReplayToResult};
    }

    UpdateMyRoomButtonBadge();
    // Chosen after the record was updated, so the clear that unlocks My Room already shows the
    // panel with its button. The record then stays unchanged until the next clear, which lets
    // StartLevel hide the same panel.
    Engine::UI::CanvasGroup& group = *ResultGroup();
    group.GetGameObject().SetActive(true);
    group.SetAlpha(0.0f);
    Ref<GameManager> self(this);
    // The state becomes Result only when the fade is complete. Until then next, retry and My Room
    // presses are dropped, although the panel is already visible.
    Engine::UI::UiTweens::Fade(group, 1.0f, kUiFadeSeconds).SetEase(Engine::Ease::Linear).OnComplete([self] {
        if (GameManager* gm = self.Get()) gm->SetState(State::Result);
    });
}

void GameManager::OnNextButton() {
    if (_levelChangePending) return;
    StartTask(NextLevel());
}

bool GameManager::SkipLevel(int step) {
    if (_levelEditor && _levelEditor->inEditMode()) return false;
    if (_state != State::Playing && _state != State::Result) return false;
    if (_levelChangePending || !_levelTable) return false;
    // A step may be negative and stops at the first level: index 2 with step -5 gives 0. The true
    // returned below means the change was started, not that a level was found.
    _currentLevelIndex = std::max(0, _currentLevelIndex + step);
    SaveLevelIndex();
    StartTask(StartLevel());
    return true;
}

void GameManager::OnRetryButton() {
    if (_levelChangePending) return;
    StartTask(Restore());
}

Engine::Task GameManager::NextLevel() {
    if (_state != State::Result) co_return;
    // One press per result screen: a second one while this waits does nothing.
    _levelChangePending = true;
    co_await Hub().CoTryShowNoConnectionWindow();
    co_await CoShowInterstitialIfNeeded(0.0f);
    _levelChangePending = false;
    // Advanced after the waits, so a game closed during the ad comes back to the level just
    // cleared instead of the next one.
    _currentLevelIndex += 1;
    SaveLevelIndex();
    Hub().OnLevelEnd(true, 0);
    StartTask(StartLevel());
    Engine::Resources::UnloadUnusedAssets();
}

Engine::Task GameManager::Restore() {
    // From a result this counts as a replay and is reported with the one-based level number. The
    // index does not change, so StartLevel meets the same name and rebuilds the level without a
    // slide.
    if (_state == State::Result) {
        Hub().AddEvent("level_replay", {{"replay_level", int64_t(_currentLevelIndex) + 1},
                                        {"total_play_time", Hub().TotalPlayTime()}});
    } else if (_state != State::Playing) {
        co_return;
    }
    // Blocks next, retry and skip while the ad may be up; cleared before StartLevel, whose
    // Transition state takes over the guarding.
    _levelChangePending = true;
    co_await CoShowInterstitialIfNeeded(0.0f);
    _levelChangePending = false;
    StartTask(StartLevel());
}

Engine::Task GameManager::CoShowInterstitialIfNeeded(float delay) {
    // An ad is due once enough time has gathered since the last one shown.
    if (_interstitialTimer < _interstitialInterval) co_return;
    if (delay > 0.0f) co_await Engine::WaitForSeconds{delay};
    co_await Hub().CoShowInterstitial();
    Hub().OnInterstitialAdEnd();
    // The timer restarts only when an ad really appeared. If none could be shown, it stays due and
    // the next level change tries again.
    if (Hub().LastAdShown()) _interstitialTimer = 0.0f;
}

void GameManager::Update() {
    ServiceHub& hub = Hub();
    // Time spent watching an ad does not count toward the next one.
    if (!hub.AdPlaying()) _interstitialTimer += Engine::Time::DeltaTime();
    hub.UpdateNoConnectionWindow(Engine::Time::DeltaTime());
}

// ---- result panel and My Room --------------------------------------------------

Engine::UI::CanvasGroup* GameManager::ResultGroup() const {
    // The unlock level counts from 1 and the record from 0, hence the - 1. With an unlock level of
    // 5, a record of 3 gives 3 < 4 and the panel without My Room; clearing level 5 stores 4 and
    // gives the one with it.
    return _playData.completedLevelIndex < ABTestParameters::MyRoomUnlockLevel() - 1 ? _resultGroupNoMyRoom.Get()
                                                                                     : _resultGroup.Get();
}

Engine::UI::Button* GameManager::ActiveNextButton() const {
    // Each panel may have its own next button, so the one to press is found by walking up from
    // every button until the current panel is met. Null means that none lies under it.
    const Engine::GameObject& group = ResultGroup()->GetGameObject();
    for (const Ref<Engine::UI::Button>& b : _nextButtons) {
        if (!b) continue;
        for (Engine::Transform* t = &b->GetTransform(); t; t = t->Parent())
            if (&t->GetGameObject() == &group) return b.Get();
    }
    return nullptr;
}

void GameManager::OnMyRoomButton() {
    if (_state != State::Result) return;
    // Set before the load begins, so a second press finds another state and cannot load the room
    // twice. The callback compares against it to learn whether the visit is still wanted.
    SetState(State::MyRoom);
    Ref<GameManager> self = this;
    MyRoomManager::Load(this, _playData, _furnitureTable.get(), [self](MyRoomManager* room) {
        GameManager* gm = self.Get();
        if (!gm) return;
        if (gm->_state != State::MyRoom) {
            // Closed while it loaded: the room goes again at once.
            if (room) room->OnBackButton();
            return;
        }
        if (!room) {
            // Without the room the player stays on the result screen.
            gm->SetState(State::Result);
            return;
        }
        gm->_myRoom = room;
        // The game is hidden only once the room exists, so the result screen stays in view while
        // it loads.
        gm->SetVisible(false);
    });
}

// Gives null while the room is still loading as well as outside a visit, so callers have to test
// it even in the MyRoom state.
MyRoomManager* GameManager::MyRoom() const { return _state == State::MyRoom ? _myRoom.Get() : nullptr; }

void GameManager::OnCloseMyRoom() {
    if (_state != State::MyRoom) return;
    _myRoom = nullptr;
    SetState(State::Result);
    // Purchases may have lowered the gems during the visit, so the display is set to the new
    // amount directly, without the reward animation.
    if (_gemDisplay) _gemDisplay->Initialise(_playData.gemAmount);
    UpdateMyRoomButtonBadge();
    SetVisible(true);
}

void GameManager::SetVisible(bool visible) {
    if (_currentLevel) _currentLevel->SetVisible(visible);
    if (_nextLevel) _nextLevel->SetVisible(visible);
    if (!visible && _levelCompleteInstance) {
        // Showing the game again must not replay the celebration.
        for (Engine::ParticleSystem* p : _levelCompleteInstance->GetComponentsInChildren<Engine::ParticleSystem>(true))
            p->SetPlayOnAwake(false);
    }
    // The container stays active because the levels inside were hidden through their own
    // SetVisible above. The celebration was created as a child of this object, so it is switched
    // off and on here, which is why its particles must not play on awake.
    for (Engine::Transform* child : GetTransform().Children())
        if (child != _levelContainer.Get()) child->GetGameObject().SetActive(visible);
}

void GameManager::UpdateMyRoomButtonBadge() {
    // Only until the first purchase: it points the way to My Room.
    const bool show = _playData.unlockedFurnitureIds.empty() && _furnitureTable &&
                      _furnitureTable->ExistsUnlockable(_playData.unlockedFurnitureIds, _playData.gemAmount);
    _myRoomButtonBadge->SetActive(show);
}

void GameManager::SaveLevelIndex() {
    // Kept apart from the play record, which holds the highest clear: skipping moves this index
    // without touching what has been earned.
    Engine::PreferenceStore& store = Engine::PreferenceStore::Current();
    store.SetInt(_prefsKeyLevelIndex, _currentLevelIndex);
    store.Save();
}

}  // namespace Tanglet
