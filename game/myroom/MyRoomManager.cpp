/*
 * Opens the furniture room as an additive scene, sells pieces for gems and closes the room again.
 * Load reads the scene and passes the caller's progress record and table to Initialize; a room
 * started by itself gets both from Start. Initialize shows the bought pieces, fills the offer
 * buttons and plays the intro, after which the state becomes Viewing. A purchase moves it to
 * Unlocking, charges and saves at once, then runs Reveal, which ends in Viewing again. That state
 * is the shared gate: while it is Unlocking, purchases, new drags and the back button are refused.
 */
#include "engine/core/FieldTraits.h"
#include "game/myroom/MyRoomManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/core/Waits.h"
#include "engine/tween/TargetTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/WaitForTween.h"
#include "engine/ui/UiTweens.h"
#include "game/GameManager.h"
#include "game/ScreenUtility.h"
#include "game/ServiceHub.h"

#include <algorithm>

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(MyRoomManager)

using Engine::Ref;
using Engine::Vector3;

namespace {

bool Contains(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

// Both hooks hold a plain pointer to this object, so they are taken back before it goes.
MyRoomManager::~MyRoomManager() {
    if (_backListener && _backButton) _backButton->OnClick().RemoveListener(_backListener);
    // Clears the receiver only if it is still this room, so that one set later by other code stays
    // in place.
    if (_userInput && _userInput->Receiver() == this) _userInput->Initialize(nullptr);
}

// The record and the table are kept as plain pointers through the load and by the room afterwards,
// so the caller must keep both alive that long.
void MyRoomManager::Load(GameManager* gameManager, PlayData& playData, const FurnitureTable* furnitureTable,
                         std::function<void(MyRoomManager*)> callback) {
    Ref<GameManager> owner = gameManager;
    // A Ref that reads null cannot tell "no owner was given" from "the owner has gone"; this flag
    // keeps the two apart when the load completes.
    const bool hasOwner = gameManager != nullptr;
    PlayData* record = &playData;
    // The pictures of the pieces decode on a worker while the scene is read.
    if (auto atlas = Engine::Resources::Load<Engine::UI::SpriteAtlas>(kFurnitureAtlas))
        Engine::Texture2D::Prefetch(atlas->TexturePath());
    auto load = Engine::SceneManager::LoadSceneAsync(_sceneName, Engine::LoadSceneMode::Additive);
    load->OnCompleted([owner, hasOwner, record, furnitureTable, callback = std::move(callback)] {
        Engine::Scene* scene = Engine::SceneManager::GetSceneByName(_sceneName);
        // The game that asked may have gone while the scene was read.
        if (hasOwner && !owner) {
            // Nobody is left to show the room to, so the scene is dropped and the callback is not
            // called.
            if (scene) Engine::SceneManager::UnloadSceneAsync(scene);
            return;
        }
        // Stays null on either failure below, and the callback then receives null, so callers must
        // check it.
        MyRoomManager* manager = nullptr;
        if (!scene || scene->GetRootGameObjects().empty()) {
            Engine::Log::Error("MyRoomManager: the scene \"{}\" did not load", _sceneName);
        } else {
            manager = scene->GetRootGameObjects().front()->GetComponent<MyRoomManager>();
            if (!manager) {
                Engine::Log::Error("MyRoomManager: the first root object of the scene \"{}\" has no MyRoomManager",
                                   _sceneName);
                Engine::SceneManager::UnloadSceneAsync(scene);
            }
        }
        // Initialize runs before the callback, which therefore gets a room already set up. It also
        // sets _initialized, which makes a later Start return at once.
        if (manager) manager->Initialize(owner.Get(), record, furnitureTable);
        if (callback) callback(manager);
    });
}

void MyRoomManager::Start() {
    if (_initialized) return;
    // The scene on its own (a preview): the stored progress and its table.
    _ownPlayData = std::make_unique<PlayData>(PlayData::Load(1));
    _ownFurnitureTable = FurnitureTable::Load(_ownPlayData->dataVersion);
    // A record whose data version has no table falls back to version 1. If that is absent too,
    // Initialize gets null, logs it and offers nothing.
    if (!_ownFurnitureTable) _ownFurnitureTable = FurnitureTable::Load(1);
    Initialize(nullptr, _ownPlayData.get(), _ownFurnitureTable.get());
}

// Stores the new state before notifying, so a listener that asks the room sees the same state it
// was handed. Setting the current state again notifies nobody.
void MyRoomManager::SetState(State state) {
    if (_state == state) return;
    _state = state;
    if (onStateChanged) onStateChanged(state);
}

void MyRoomManager::Initialize(GameManager* gameManager, PlayData* playData, const FurnitureTable* furnitureTable) {
    _gameManager = gameManager;
    _playData = playData;
    _furnitureTable = furnitureTable;
    _initialized = true;
    // Assigned directly rather than through SetState, so onStateChanged does not report Opening.
    _state = State::Opening;
    _dragging = false;
    // The steps below dereference _playData without a check, so a missing record is replaced by an
    // empty one owned by the room.
    if (!_playData) {
        _ownPlayData = std::make_unique<PlayData>();
        _playData = _ownPlayData.get();
        Engine::Log::Error("MyRoomManager: opened without a progress record; nothing can be bought");
    }
    if (!_furnitureTable) Engine::Log::Error("MyRoomManager: opened without a furniture table; nothing is offered");
    if (_userInput) _userInput->Initialize(this);
    // The listener id doubles as a "registered" mark: a second Initialize does not add the click
    // handler twice.
    if (_backButton && !_backListener) _backListener = _backButton->OnClick().AddListener([this] { OnBackButton(); });

    if (_camera) _camera->Initialize();
    ScreenUtility::AdjustCameraAndCanvasScaler(_camera ? _camera->Camera() : nullptr, _canvasScaler.Get());
    if (_gemDisplay) {
        // Gems fly to pieces on the room's screen, not the game's.
        _gemDisplay->SetCamera(_camera ? _camera->Camera() : nullptr);
        _gemDisplay->Initialise(_playData->gemAmount);
    }
    CheckContent();
    UpdateButtons();

    // Pieces are matched to the table by object name. One that is not bought, or that the table
    // does not list, is switched off; without a table they all are.
    const std::vector<std::string> unlocked =
        _furnitureTable ? _furnitureTable->GetUnlockedNames(_playData->unlockedFurnitureIds) : std::vector<std::string>{};
    for (const Ref<Engine::GameObject>& piece : _furnitures)
        if (piece) piece->SetActive(std::find(unlocked.begin(), unlocked.end(), piece->Name()) != unlocked.end());
    if (_furnitureUnlockEffect) _furnitureUnlockEffect->SetActive(false);

    if (_camera) _camera->StartAutoMove();

    if (_buttonGroup) _buttonGroup->SetAlpha(0.0f);
    if (_introductionGroup) _introductionGroup->SetAlpha(0.0f);
    Engine::TweenManager* tweens = Engine::Tweens::Manager();
    Ref<MyRoomManager> self = this;
    if (!tweens) {
        SetState(State::Viewing);
        return;
    }
    // The introduction fades in, holds, then fades out while the buttons fade in. A missing group
    // is replaced by an interval of the same length, so Viewing still comes after two fades and
    // one hold.
    Engine::Sequence intro = tweens->CreateSequence();
    if (_introductionGroup)
        intro.Append(Engine::UI::UiTweens::Fade(*_introductionGroup, 1.0f, kIntroFadeSeconds).SetEase(Engine::Ease::Linear));
    else
        intro.AppendInterval(kIntroFadeSeconds);
    intro.AppendInterval(kIntroHoldSeconds);
    if (_buttonGroup)
        intro.Append(Engine::UI::UiTweens::Fade(*_buttonGroup, 1.0f, kIntroFadeSeconds).SetEase(Engine::Ease::Linear));
    else
        intro.AppendInterval(kIntroFadeSeconds);
    // Join starts this together with the step appended last, which makes it a cross-fade with the
    // buttons rather than a further step.
    if (_introductionGroup)
        intro.Join(Engine::UI::UiTweens::Fade(*_introductionGroup, 0.0f, kIntroFadeSeconds).SetEase(Engine::Ease::Linear));
    intro.OnComplete([self] {
        if (MyRoomManager* m = self.Get()) m->SetState(State::Viewing);
    });
    intro.SetLink(GetGameObject().Handle());
}

// Only logs; neither table nor record is changed. Needs _playData set, which Initialize sees to
// before the call.
void MyRoomManager::CheckContent() const {
    if (!_furnitureTable) return;
    for (const std::string& problem : _furnitureTable->Problems()) Engine::Log::Error("MyRoomManager: {}", problem);
    for (const FurnitureData& piece : _furnitureTable->List())
        if (!FindFurniture(piece.name))
            Engine::Log::Error(
                "MyRoomManager: {} names \"{}\" (id {}), which the scene \"{}\" does not have; it is not "
                "sold",
                _furnitureTable->ResourcePath(), piece.name, piece.id, _sceneName);
    for (int32_t id : _playData->unlockedFurnitureIds)
        if (!_furnitureTable->Find(id))
            Engine::Log::Warning(
                "MyRoomManager: the progress record lists furniture id {}, which {} does not know; it "
                "is kept and ignored",
                id, _furnitureTable->ResourcePath());
}

Engine::GameObject* MyRoomManager::FindFurniture(const std::string& name) const {
    for (const Ref<Engine::GameObject>& piece : _furnitures)
        if (piece && piece->Name() == name) return piece.Get();
    return nullptr;
}

// Offers fill the buttons from the front and surplus buttons are hidden: with three buttons and
// two offers, the third goes off. A price equal to the gems held counts as affordable. _playData
// is safe to read in the loop because without it the offer list is empty.
void MyRoomManager::UpdateButtons() {
    const std::vector<FurnitureData> offers =
        _furnitureTable && _playData ? _furnitureTable->GetNextDataList(_playData->unlockedFurnitureIds)
                                     : std::vector<FurnitureData>{};
    for (size_t i = 0; i < _furnitureButtons.size(); ++i) {
        FurnitureButton* button = _furnitureButtons[i].Get();
        if (!button) continue;
        if (i < offers.size()) {
            button->GetGameObject().SetActive(true);
            button->Initialize(offers[i], _playData->gemAmount >= offers[i].cost, this);
        } else {
            button->GetGameObject().SetActive(false);
        }
    }
}

void MyRoomManager::OnFurnitureButton(const FurnitureData& furnitureData) {
    if (_state != State::Viewing || !_playData) return;
    // The button's clickable flag dates from the last UpdateButtons, so price and ownership are
    // checked again against the record. On a mismatch the buttons are refreshed and nothing is
    // charged.
    if (_playData->gemAmount < furnitureData.cost || Contains(_playData->unlockedFurnitureIds, furnitureData.id)) {
        Engine::Log::Warning("アンロックできないはずのボタンが押された");
        UpdateButtons();
        return;
    }
    // Looked up before any gems are taken, so a piece absent from the scene costs the player
    // nothing.
    Engine::GameObject* piece = FindFurniture(furnitureData.name);
    if (!piece) {
        Engine::Log::Error(furnitureData.name + "が登録されていません");
        return;
    }

    // Set ahead of the charge, so a second click during the reveal is turned away by the state
    // check above.
    SetState(State::Unlocking);
    _playData->AddGems(-int64_t(furnitureData.cost));
    _playData->unlockedFurnitureIds.push_back(furnitureData.id);
    // Charge and ownership are saved together before the animation starts, so the purchase does
    // not depend on the reveal running to its end.
    _playData->Save();

    if (GameManager* gm = _gameManager.Get())
        gm->Hub().AddEvent(
            "unlock_furniture", {{"furniture_id", static_cast<int64_t>(furnitureData.id)},
                                 {"total_play_time", gm->Hub().TotalPlayTime()}});

    StartTask(Reveal(piece));
}

// Runs as a task in which each co_await holds back the next step: camera turn, gem flight, pop,
// short pause. The button fades and the effect's timers are not awaited and run alongside.
Engine::Task MyRoomManager::Reveal(Ref<Engine::GameObject> piece) {
    Engine::TweenManager* tweens = Engine::Tweens::Manager();
    const Engine::ObjectHandle link = GetGameObject().Handle();
    Ref<MyRoomManager> self = this;
    const Vector3 position = piece ? piece->GetTransform().Position() : GetTransform().Position();

    // The offers are refreshed once the group has faded out, so the player does not see the
    // buttons change. Without a group they change right away.
    if (_buttonGroup)
        Engine::UI::UiTweens::Fade(*_buttonGroup, 0.0f, kButtonFadeSeconds)
            .SetEase(Engine::Ease::Linear)
            .SetLink(link)
            .OnComplete([self] {
                if (MyRoomManager* m = self.Get()) m->UpdateButtons();
            });
    else
        UpdateButtons();

    if (_camera) co_await _camera->LookAt(position, kLookAtSeconds);
    // The purchase has already been deducted, so the amount passed here is what remains.
    if (_gemDisplay) co_await _gemDisplay->PlayConsumptionAnimation(_playData->gemAmount, position);

    if (Engine::GameObject* effect = _furnitureUnlockEffect.Get()) {
        effect->GetTransform().SetPosition(position);
        // Copied after LookAt has finished, so the effect takes the camera's final rotation and
        // not the one it had before the turn.
        if (_camera && _camera->Camera())
            effect->GetTransform().SetLocalRotation(_camera->Camera()->GetTransform().LocalRotation());
        Ref<Engine::GameObject> effectRef = effect;
        if (tweens) {
            tweens->DelayedCall(
                kEffectDelaySeconds,
                [effectRef] {
                    if (Engine::GameObject* e = effectRef.Get()) e->SetActive(true);
                },
                false);
            // Both delays count from the same moment, so the effect shows for kEffectSeconds. The
            // two timers overlap the pop below.
            tweens->DelayedCall(
                      kEffectDelaySeconds + kEffectSeconds,
                      [effectRef] {
                          if (Engine::GameObject* e = effectRef.Get()) e->SetActive(false);
                      },
                      false)
                .SetLink(link);
        }
    }

    if (Engine::GameObject* p = piece.Get()) {
        // The piece's own scale is read before it is zeroed, since it is both the pop's target and
        // the value restored afterwards. Zeroing comes before activation so the piece does not
        // flash up at full size.
        const Vector3 scale = p->GetTransform().LocalScale();
        p->GetTransform().SetLocalScale(Vector3(0.0f));
        p->SetActive(true);
        Engine::TweenHandle pop =
            Engine::Tweens::Scale(p->GetTransform(), scale, kPopSeconds).SetEase(Engine::Ease::OutBack).SetLink(link);
        co_await Engine::WaitForTween{pop};
        // Whatever cut the pop short, the piece stands at its own size.
        if (Engine::GameObject* q = piece.Get()) q->GetTransform().SetLocalScale(scale);
    }
    co_await Engine::WaitForSeconds{kAfterPopSeconds};

    if (_buttonGroup)
        Engine::UI::UiTweens::Fade(*_buttonGroup, 1.0f, kButtonFadeSeconds).SetEase(Engine::Ease::Linear).SetLink(link);
    // Purchases and drags are accepted from here on, while the buttons are still fading back in.
    SetState(State::Viewing);
}

// Works during the intro as well; only a running reveal holds it off.
void MyRoomManager::OnBackButton() {
    if (_state == State::Unlocking) return;
    // Unloading finishes later, so the room is switched off first to disappear at once. If this
    // object sits in a scene of another name, that scene is left loaded.
    GetGameObject().SetActive(false);
    if (Engine::Scene* scene = GetGameObject().GetScene(); scene && scene->Name() == _sceneName) {
        auto unload = Engine::SceneManager::UnloadSceneAsync(scene);
        // Waits for the unload, because until then the scene's objects may still be using the
        // assets.
        unload->OnCompleted([] { Engine::Resources::UnloadUnusedAssets(); });
    }
    if (GameManager* gm = _gameManager.Get()) gm->OnCloseMyRoom();
}

void MyRoomManager::OnPointerDown(const Vector3& screenPoint) {
    if (_state == State::Unlocking) return;
    _lastDragPoint = screenPoint;
    _dragging = true;
}

void MyRoomManager::OnDrag(const Vector3& screenPoint) {
    // A press refused during a reveal leaves _dragging false, so the rest of that stroke is
    // ignored even if the reveal ends meanwhile.
    if (!_dragging || _state == State::Unlocking) return;
    if (_camera) _camera->OnDrag(_lastDragPoint, screenPoint);
    // The camera gets steps, not the distance from the press: x going 100, 130, 150 turns it by 30
    // and then 20 pixels' worth.
    _lastDragPoint = screenPoint;
}

// Does not check the state, so a drag begun before a purchase is still closed off and the camera
// hears of its end.
void MyRoomManager::OnPointerUp(const Vector3&) {
    if (!_dragging) return;
    _dragging = false;
    if (_camera) _camera->OnEndDrag();
}

}  // namespace Tanglet
