/*
 * Plays the game through injected pointer events, reading its state to decide what to press.
 * AfterFrame is the hub: it notes state changes, then sends one queued event, and only with an
 * empty queue picks the next action, trying an ad's button, then My Room, the result panel and
 * finally a cut. Those actions only append to the pending queue, so a click or drag is spread over
 * several calls. The flags for the room and the next button are reset when a new result appears
 * and keep each step from repeating.
 */
#include "game/AutoPlayer.h"

#include "game/myroom/MyRoomManager.h"

#include "engine/core/Time.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/Level.h"
#include "game/Rope.h"
#include "game/ServiceHub.h"
#include "game/myroom/MyRoomManager.h"

#include <algorithm>

namespace Tanglet {

using Engine::InputEventType;
using Engine::Vector2;

namespace {

// Projects the rope's line points to screen positions, dropping depth. A rope without a line
// renderer gives an empty curve, which Crosses treats as never hit and PlanStroke refuses as a
// target.
std::vector<Vector2> ScreenCurve(const Rope& rope, const Engine::Camera& camera) {
    std::vector<Vector2> out;
    const Engine::LineRenderer* line = rope.GetLineRenderer();
    if (!line) return out;
    for (int i = 0; i < line->PositionCount(); ++i) {
        const Engine::Vector3 s = camera.WorldToScreenPoint(line->WorldPosition(i));
        out.emplace_back(s.x, s.y);
    }
    return out;
}

// Tests the stroke a-b against each consecutive pair of curve points; a curve of fewer than two
// points has no segment and gives false.
bool Crosses(Vector2 a, Vector2 b, const std::vector<Vector2>& curve) {
    for (size_t k = 1; k < curve.size(); ++k)
        if (Rope::IsCrossing(a, b, curve[k - 1], curve[k])) return true;
    return false;
}

// Keeps a one pixel margin inside the screen: at a width of 1080, x may run from 1 to 1079.
bool OnScreen(Vector2 p) {
    return p.x >= 1 && p.y >= 1 && p.x <= float(Engine::Screen::Width()) - 1 && p.y <= float(Engine::Screen::Height()) - 1;
}

// Averages two opposite corners: (100, 200) and (300, 260) give (200, 230). Callers use the result
// directly as a pointer position.
Vector2 Centre(Engine::UI::RectTransform& rect) {
    const auto c = rect.GetWorldCorners();
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

}  // namespace

AutoPlayer::AutoPlayer(GameManager& gameManager, int levels) : _gm(gameManager), _levels(levels) {}

void AutoPlayer::Queue(InputEventType type, Vector2 position, bool pressed) {
    Engine::InputEvent e;
    e.type = type;
    e.position = position;
    e.pressed = pressed;
    _pending.push_back(e);
}

// The move comes first so that the pointer is already at the position when the press arrives.
// AfterFrame sends one event per call, so a click takes three calls.
void AutoPlayer::Click(Vector2 position) {
    Queue(InputEventType::PointerMove, position, false);
    Queue(InputEventType::PointerDown, position, true);
    Queue(InputEventType::PointerUp, position, false);
}

// Looks for a short stroke at right angles to the rope that cuts it alone. start and end are
// written only on success.
bool AutoPlayer::PlanStroke(const Level& level, const Rope& rope, const Engine::Camera& camera, Vector2& start,
                            Vector2& end) {
    const std::vector<Vector2> curve = ScreenCurve(rope, camera);
    if (curve.size() < 2) return false;
    std::vector<std::vector<Vector2>> others;
    for (const Engine::Ref<Rope>& r : level.Ropes())
        if (r && r.Get() != &rope && !r->HasBeenCut()) others.push_back(ScreenCurve(*r, camera));
    Engine::UI::EventSystem& events = Engine::UI::EventSystem::Current();
    // From the middle of the curve outward: the first place where a short
    // stroke across it meets no other rope and starts where no button is.
    const int n = static_cast<int>(curve.size());
    // Visits indices alternately below and above the middle: with n = 10 the order is 5, 4, 6, 3,
    // 7 and so on. Twice n steps reach both ends, and indices that have no segment k-1 to k are
    // skipped.
    for (int step = 0; step < 2 * n; ++step) {
        const int k = n / 2 + ((step % 2) ? -(step + 1) / 2 : step / 2);
        if (k < 1 || k >= n) continue;
        const Vector2 a = curve[size_t(k - 1)], b = curve[size_t(k)];
        const Vector2 along = b - a;
        // Neighbouring points that nearly coincide give no direction, and the division by the
        // length below would blow up.
        if (glm::length(along) < 1e-3f) continue;
        // Turns the segment by 90 degrees and scales it: along (3, 4) becomes (-0.8, 0.6) times
        // kStrokeHalfLength.
        const Vector2 across = Vector2(-along.y, along.x) / glm::length(along) * kStrokeHalfLength;
        const Vector2 mid = (a + b) * 0.5f;
        // Both sides describe the same line with its ends swapped; the second try helps when the
        // first start point lies on UI.
        for (const float side : {1.0f, -1.0f}) {
            const Vector2 s = mid - across * side, e = mid + across * side;
            if (!OnScreen(s) || !OnScreen(e) || !Crosses(s, e, curve)) continue;
            bool clear = true;
            for (const auto& other : others) clear = clear && !Crosses(s, e, other);
            if (!clear || events.Raycast(s).IsUi()) continue;
            start = s;
            end = e;
            return true;
        }
    }
    return false;
}

// True when at least one furniture piece on offer costs no more than the gems in hand, and the
// button to the room can be pressed.
bool AutoPlayer::WantsRoom(const GameManager& gm) const {
    const Engine::UI::Button* button = gm.MyRoomButton();
    const FurnitureTable* table = gm.GetFurnitureTable();
    if (!button || !button->IsActiveAndEnabled() || !button->IsInteractable() || !table) return false;
    for (const FurnitureData& offer : table->GetNextDataList(gm.GetPlayData().unlockedFurnitureIds))
        if (offer.cost <= gm.GetPlayData().gemAmount) return true;
    return false;
}

// Works in two passes, told apart by _clickedPiece: the first clicks the cheapest piece, the
// second books the outcome and goes back. Nothing happens until the room is in its Viewing state.
void AutoPlayer::InRoom(GameManager& gm) {
    MyRoomManager* room = gm.MyRoom();
    if (!room || room->GetState() != MyRoomManager::State::Viewing) return;
    const PlayData& record = gm.GetPlayData();
    if (!_clickedPiece) {
        FurnitureButton* cheapest = nullptr;
        for (const Engine::Ref<FurnitureButton>& b : room->FurnitureButtons()) {
            if (!b || !b->IsActiveAndEnabled() || !b->Clickable()) continue;
            if (!cheapest || b->Data().cost < cheapest->Data().cost) cheapest = b.Get();
        }
        auto* rect = cheapest ? cheapest->GetComponent<Engine::UI::RectTransform>() : nullptr;
        // Set even when no piece qualifies, so the call falls through to the back button instead
        // of searching again.
        _clickedPiece = true;
        if (rect) {
            _unlockedBefore = record.unlockedFurnitureIds.size();
            _buying = {cheapest->Data().id, cheapest->Data().name, cheapest->Data().cost, 0};
            Click(Centre(*rect));
            return;
        }
    } else if (!_buying.name.empty()) {
        // A purchase counts only if the unlocked list has grown since the click. Clearing _buying
        // afterwards prevents a second record on later calls.
        if (record.unlockedFurnitureIds.size() > _unlockedBefore) {
            _buying.gemsLeft = record.gemAmount;
            _purchases.push_back(_buying);
            if (onBought) onBought(_buying);
        }
        _buying = {};
    }
    if (Engine::UI::Button* back = room->BackButton())
        if (auto* rect = back->GetComponent<Engine::UI::RectTransform>()) Click(Centre(*rect));
}

bool AutoPlayer::PressAdClose() {
    // While an ad holds the game, a player presses what the ad's layers offer
    // to go on: the ad's close button, or the framework's emergency next
    // button once the ad has been up too long. Whatever lies on top is what
    // the finger meets, so the canvases are looked at from the top down and a
    // button is pressed only where a press at its centre reaches it. The
    // game's own buttons under the ad are never pressed meanwhile.
    GameManager* gm = _gm.Get();
    Engine::UI::UiSystem* ui = Engine::UI::UiSystem::Find();
    if (!gm || !ui || !gm->Hub().AdPlaying()) return false;
    std::vector<Engine::UI::Canvas*> canvases = ui->RootCanvases();
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Engine::UI::Canvas* a, const Engine::UI::Canvas* b) { return a->SortingOrder() > b->SortingOrder(); });
    Engine::UI::EventSystem& events = Engine::UI::EventSystem::Current();
    for (Engine::UI::Canvas* canvas : canvases) {
        // Canvases below the game manager are the game's own and are passed over here.
        if (!canvas->IsActiveAndEnabled() || canvas->GetTransform().IsChildOf(gm->GetTransform())) continue;
        for (Engine::UI::Button* button : canvas->GetComponentsInChildren<Engine::UI::Button>()) {
            if (!button->IsActiveAndEnabled() || !button->IsInteractable()) continue;
            const std::string& name = button->GetGameObject().Name();
            if (name.find("Close") == std::string::npos && name.find("Next") == std::string::npos) continue;
            auto* rect = button->GetComponent<Engine::UI::RectTransform>();
            if (!rect) continue;
            const Vector2 at = Centre(*rect);
            Engine::GameObject* hit = events.Raycast(at).gameObject.Get();
            // The hit may be a child of the button, such as its label, so the hierarchy is
            // compared rather than the object itself.
            if (!hit || !hit->GetTransform().IsChildOf(button->GetTransform())) continue;
            Click(at);
            return true;
        }
    }
    return false;
}

void AutoPlayer::AfterFrame() {
    GameManager* gm = _gm.Get();
    if (!gm) return;
    const double now = Engine::Time::GameTime();
    const GameManager::State state = gm->GetState();
    if (state != _lastState) {
        // The stage clock restarts only for a different level index, so replays count: started at
        // 10 s, replayed at 40 s and completed at 55 s gives 45 s.
        if (state == GameManager::State::Playing && gm->CurrentLevelIndex() != _stageIndex) {
            _stageIndex = gm->CurrentLevelIndex();
            _onStageSince = now;
        }
        if (state == GameManager::State::Playing) _nextStrokeAt = now + kFirstCutDelay;
        if (state == GameManager::State::ShowingComplete) _clearedAt = now;
        // Coming back from My Room shows the same result again, so no second clear is recorded;
        // the next button is now due.
        if (state == GameManager::State::Result && _lastState == GameManager::State::MyRoom) {
            _roomBusy = false;
        } else if (state == GameManager::State::Result) {
            _pressedNext = false;
            _roomVisited = false;
            _roomBusy = _buy;
            Cleared c;
            c.index = gm->CurrentLevelIndex();
            c.level = gm->CurrentLevel() ? gm->CurrentLevel()->GetGameObject().Name() : std::string();
            c.seconds = _clearedAt - _onStageSince;
            c.gems = gm->GetPlayData().gemAmount;
            _cleared.push_back(c);
            if (onCleared) onCleared(c);
        }
        _lastState = state;
    }
    // State changes are noted above even while events wait. Returning here keeps new decisions
    // from mixing into an unfinished click or drag.
    if (!_pending.empty()) {
        Engine::PlatformSystem::Current().InjectEvent(_pending.front());
        _pending.pop_front();
        return;
    }
    if (Finished()) return;
    if (PressAdClose()) return;

    if (state == GameManager::State::MyRoom) {
        InRoom(*gm);
        return;
    }
    if (state == GameManager::State::Result && _roomBusy && !_roomVisited) {
        // Marked before the check, so the room is considered once per clear, whether or not
        // something is affordable.
        _roomVisited = true;
        Engine::UI::Button* button = gm->MyRoomButton();
        auto* rect = button ? button->GetComponent<Engine::UI::RectTransform>() : nullptr;
        if (rect && WantsRoom(*gm)) {
            _clickedPiece = false;
            Click(Centre(*rect));
        } else {
            _roomBusy = false;
        }
        return;
    }
    if (state == GameManager::State::Result && !_pressedNext) {
        if (Engine::UI::Button* next = gm->ActiveNextButton())
            if (auto* rect = next->GetComponent<Engine::UI::RectTransform>()) {
                Click(Centre(*rect));
                // Set only once a click is queued; a button not yet available is looked for again
                // on the next call.
                _pressedNext = true;
            }
        return;
    }
    if (state != GameManager::State::Playing || now < _nextStrokeAt) return;
    Level* level = gm->CurrentLevel();
    const Engine::Camera* camera = Engine::Camera::Main();
    if (!level || !camera || level->GameOver()) return;
    const Rope* rope = level->GetNextTargetRope();
    if (!rope) return;
    Vector2 start, end;
    // With no clear stroke the cut timer stays as it is, so planning is tried again on the next
    // call, when the ropes may have moved.
    if (!PlanStroke(*level, *rope, *camera, start, end)) return;
    Queue(InputEventType::PointerMove, start, false);
    Queue(InputEventType::PointerDown, start, true);
    // Spreads the drag evenly; the last step has i equal to kDragSteps and lands on end, where the
    // release follows.
    for (int i = 1; i <= kDragSteps; ++i)
        Queue(InputEventType::PointerMove, start + (end - start) * (float(i) / kDragSteps), true);
    Queue(InputEventType::PointerUp, end, false);
    // Counted from the moment of planning, not from the release; the queue must also drain before
    // another stroke is planned.
    _nextStrokeAt = now + kBetweenCuts;
}

}  // namespace Tanglet
