/*
 * Decides once per frame what a simulated player does next and feeds it to the platform as pointer
 * events. AfterFrame first notes changes of the game's state, then sends one queued event; with
 * the queue empty it picks a new action for the current state: an ad button, a furniture purchase,
 * the next button or a stroke across a rope. Strokes and clicks go through the same queue, but the
 * drag steps of a stroke are checked again in NextEvent on the frame they leave. Attempts at a
 * level are told apart by the level instance, the level itself by its index, so clocks and flags
 * are reset at different moments. Waiting times use game time.
 */
#include "game/session/AutoPlayer.h"

#include "game/myroom/MyRoomManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/render/Camera.h"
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
#include <cstdlib>

#include <fmt/format.h>

namespace Tanglet {

using Engine::InputEventType;
using Engine::Vector2;

namespace {

// Keeps one pixel away from each edge: on a screen 1080 wide, x may run from 1 to 1079.
bool OnScreen(Vector2 p) {
    return p.x >= 1 && p.y >= 1 && p.x <= float(Engine::Screen::Width()) - 1 && p.y <= float(Engine::Screen::Height()) - 1;
}

// Compares by address, so the rope must be the very instance the level lists.
bool IsSurplus(const Level& level, const Rope& rope) {
    const auto& surplus = level.SurplusRopes();
    return std::any_of(surplus.begin(), surplus.end(), [&](const Engine::Ref<Rope>& r) { return r.Get() == &rope; });
}

// Corners 0 and 2 are taken as diagonal, so their midpoint is the centre even of a rotated
// rectangle. The result is used directly as a pointer position.
Vector2 Centre(Engine::UI::RectTransform& rect) {
    const auto c = rect.GetWorldCorners();
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

}  // namespace

AutoPlayer::AutoPlayer(GameManager& gameManager, int levels) : _gm(gameManager), _levels(levels) {
    // Soak runs (scripts/soak) ask for mishaps from the environment.
    if (const char* seed = std::getenv(kMishapsVariable); seed && *seed)
        SetMishaps(static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)));
}

// Events marked strokeStep may be rewritten or dropped by NextEvent; unmarked ones go out exactly
// as queued here.
void AutoPlayer::Queue(InputEventType type, Vector2 position, bool pressed, bool strokeStep) {
    Engine::InputEvent e;
    e.type = type;
    e.position = position;
    e.pressed = pressed;
    _pending.push_back({e, strokeStep});
}

// Tests the move from where the finger is to the given point against the ropes as they hang this
// frame, not as they hung when the stroke was planned. Without a level, a target rope or a main
// camera the answer is false, which lifts the finger.
bool AutoPlayer::StepIsClear(GameManager& gm, Vector2 to) const {
    const Level* level = gm.CurrentLevel();
    const Rope* target = _strokeRope.Get();
    const Engine::Camera* camera = Engine::Camera::Main();
    if (!level || !target || !camera) return false;
    const Engine::CameraParameters view = camera->Parameters();
    std::vector<Vector2> curve;
    for (const Engine::Ref<Rope>& r : level->Ropes()) {
        const Rope* rope = r.Get();
        // The target is meant to be crossed and a cut rope no longer matters, so neither can block
        // the step.
        if (!rope || rope == target || rope->HasBeenCut()) continue;
        rope->ScreenCurve(view, curve);
        // The level cuts from the last point the drag reported, which the
        // drag threshold may still hold at the press: both are tried.
        if (CrossesCurve(_strokeAt, to, curve) || CrossesCurve(_strokeStart, to, curve)) return false;
    }
    return true;
}

// Takes the front event and corrects it for the present frame. A lift puts the release at the last
// position sent: if the second of three drag steps is blocked, the finger goes up where the first
// one ended, and the third step and the planned release are discarded.
Engine::InputEvent AutoPlayer::NextEvent(GameManager& gm) {
    const Pending next = _pending.front();
    _pending.pop_front();
    Engine::InputEvent e = next.event;
    if (!next.strokeStep) return e;
    if (e.type == InputEventType::PointerMove) {
        const Rope* target = _strokeRope.Get();
        const bool done = !target || target->HasBeenCut();
        const bool blocked = !done && !StepIsClear(gm, e.position);
        if (done || blocked) {
            // Whatever the stroke still had to go, the finger lifts here.
            while (!_pending.empty() && _pending.front().strokeStep) _pending.pop_front();
            // A stroke that ends early because its rope is already cut has done its work and is
            // not counted.
            if (blocked) ++_strokesLifted;
            e.type = InputEventType::PointerUp;
            e.position = _strokeAt;
            e.pressed = false;
        }
    }
    // Must follow the checks above, which need the previous position as the start of the step.
    _strokeAt = e.position;
    if (e.type == InputEventType::PointerUp) _strokeRope = nullptr;
    return e;
}

// The move comes first so that the pointer is already over the spot when the press arrives. At one
// event a frame, a click takes three frames.
void AutoPlayer::Click(Vector2 position) {
    Queue(InputEventType::PointerMove, position, false);
    Queue(InputEventType::PointerDown, position, true);
    Queue(InputEventType::PointerUp, position, false);
}

StrokeRules AutoPlayer::StrokeRulesInPlay() {
    StrokeRules rules;
    // A press over the interface goes to the interface, not to the cut; the
    // release may land anywhere on screen.
    rules.mayStartAt = [](Vector2 p) {
        return OnScreen(p) && !Engine::UI::EventSystem::Current().Raycast(p).IsUi();
    };
    // The end needs no interface test, unlike the start.
    rules.mayEndAt = OnScreen;
    // The stroke takes a few frames; a rope beside it may swing meanwhile.
    rules.clearance = kStrokeClearance;
    return rules;
}

std::optional<Stroke> AutoPlayer::PlanStroke(const Level& level, const Rope& rope, const Engine::Camera& camera) {
    return Tanglet::PlanStroke(level, rope, camera.Parameters(), StrokeRulesInPlay());
}

// Seeding the generator here makes the series of draws repeatable for a given seed, as long as the
// levels come in the same order.
void AutoPlayer::SetMishaps(uint32_t seed) {
    _mishapsOn = true;
    _mishapRng.seed(seed);
}

// Runs when AfterFrame sees a new level instance. The deadlock count reads the flags of the
// attempt just ended, so it has to come before they are cleared.
void AutoPlayer::OnAttempt(const GameManager& gm) {
    // The game puts a deadlocked level back by itself.
    if (_mishap == Mishap::WrongThenEveryRope && _sawFail) ++_mishapCounts.deadlocks;
    _sawFail = false;
    _mishap = Mishap::None;
    _retried = false;
    _ownRetry = false;
    _allCutAt = -1.0;
    // The mishap has been reset to None by now, so a second attempt at the same index returns here
    // and is played without one.
    if (!_mishapsOn || gm.CurrentLevelIndex() == _mishapIndex) return;
    _mishapIndex = gm.CurrentLevelIndex();
    // A third of the levels see one mishap, in even shares.
    std::uniform_int_distribution<int> draw(0, 8);
    switch (draw(_mishapRng)) {
        case 0: _mishap = Mishap::WrongThenEveryRope; break;
        case 1: _mishap = Mishap::WrongThenRetry; break;
        case 2: _mishap = Mishap::RetryHalfway; break;
        default: break;
    }
}

// Chooses by mishap and by what has already happened in this attempt. A null result means no
// stroke this frame, either because retry was pressed or because nothing is left to cut.
const Rope* AutoPlayer::NextTarget(GameManager& gm, Level& level) {
    const Rope* surplus = level.GetNextTargetRope();
    if (_mishap == Mishap::None) return surplus;
    // The flag is set only once a button was found, so a missing button is looked for again on a
    // later frame, while a found one is clicked once per attempt.
    auto pressRetry = [&]() -> const Rope* {
        if (!_retried)
            if (Engine::UI::RectTransform* retry = gm.RetryButton()) {
                _retried = true;
                ++_mishapCounts.retries;
                Click(Centre(*retry));
            }
        return nullptr;
    };
    // With surplus ropes A and B, this turns true when the next target is no longer A. A level
    // with a single surplus rope has no halfway point, so there retry waits until no target is
    // left.
    const bool halfway = level.SurplusRopes().size() > 1 && surplus != level.SurplusRopes().front().Get();
    if (_mishap == Mishap::RetryHalfway) return halfway || !surplus ? pressRetry() : surplus;
    // The first kept rope still intact, for the wrong cut.
    const Rope* kept = nullptr;
    for (const Engine::Ref<Rope>& r : level.Ropes())
        if (r && !r->HasBeenCut() && !IsSurplus(level, *r)) {
            kept = r.Get();
            break;
        }
    // Until the level counts as failed, the aim is a rope it needs; if none is intact, the surplus
    // one is taken instead.
    if (!level.Failed()) return kept ? kept : surplus;
    // Counts the wrong cut once per attempt. The flag also tells OnAttempt that a following new
    // instance came after a failure.
    if (!_sawFail) {
        _sawFail = true;
        ++_mishapCounts.wrongCuts;
    }
    if (_mishap == Mishap::WrongThenRetry) return pressRetry();
    // Every rope, till the level deadlocks and puts itself back.
    return surplus ? surplus : kept;
}

// Called each frame that could start a stroke when no mishap is set. A true result makes
// AfterFrame plan nothing, which holds until OnAttempt clears the flag for the new instance.
bool AutoPlayer::RetryOnItsOwn(GameManager& gm, Level& level, double now) {
    // Pressed already: the new attempt is on its way.
    if (_ownRetry) return true;
    // A rope still to cut stops the clock, and -1 marks it as not running.
    if (level.GetNextTargetRope()) {
        _allCutAt = -1.0;
        return false;
    }
    if (_allCutAt < 0.0) _allCutAt = now;
    // If the last target was gone at 50.0 s, retry is due from 60.0 s on. Without a button the
    // clock keeps its start, so the press follows as soon as one appears.
    if (now - _allCutAt < kRetryAfterSeconds) return false;
    Engine::UI::RectTransform* retry = gm.RetryButton();
    if (!retry) return false;
    _ownRetry = true;
    // Read before the click, since it decides both which counter rises and what the log says.
    const bool stray = level.Failed();
    ++(stray ? _ownRetries.strayCuts : _ownRetries.offGoal);
    Engine::Log::Warning("AutoPlayer: level {} {}: not complete {:.0f} s after its last surplus rope was cut{}; retrying",
                         gm.CurrentLevelIndex(), level.GetGameObject().Name(), kRetryAfterSeconds,
                         stray ? fmt::format(" (the stroke across {} also cut a rope the level needs)", _wrongCut)
                               : std::string());
    Click(Centre(*retry));
    return true;
}

// Measures from when the level index first came on stage, so retries do not extend the time. The
// filled _stuck text makes this report and quit once, and also keeps AfterFrame from planning
// further strokes.
void AutoPlayer::CheckStuck(const GameManager& gm, double now) {
    if (!_stuck.empty() || now - _onStageSince < kStuckSeconds) return;
    const Level* level = gm.CurrentLevel();
    const std::string name = level ? level->GetGameObject().Name() : std::string("?");
    // The most current reason wins: _noStroke is cleared whenever a stroke can be planned, while
    // _wrongCut stays for the rest of the level.
    const std::string why =
        !_noStroke.empty()   ? fmt::format("no stroke on screen cuts {} without touching another rope", _noStroke)
        : !_wrongCut.empty() ? fmt::format("the stroke across {} also cut a rope the level needs", _wrongCut)
                             : "its surplus ropes were cut but it did not complete";
    _stuck = fmt::format("level {} {}: {}", gm.CurrentLevelIndex(), name, why);
    Engine::Log::Error("AutoPlayer: stuck for {:.0f} s of game time on {}", now - _onStageSince, _stuck);
    Engine::Application::Current().Quit(1);
}

// One affordable offer is enough; which piece is bought is decided later, in the room.
bool AutoPlayer::WantsRoom(const GameManager& gm) const {
    const Engine::UI::Button* button = gm.MyRoomButton();
    const FurnitureTable* table = gm.GetFurnitureTable();
    if (!button || !button->IsActiveAndEnabled() || !button->IsInteractable() || !table) return false;
    for (const FurnitureData& offer : table->GetNextDataList(gm.GetPlayData().unlockedFurnitureIds))
        if (offer.cost <= gm.GetPlayData().gemAmount) return true;
    return false;
}

// Works in steps spread over several frames, each taken only while the room is Viewing. The first
// clicks a piece; the reveal then holds the room in another state, and the next call in Viewing
// records the purchase and goes for the back button.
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
        // Set even when nothing could be clicked, so a visit tries one piece at most and then
        // leaves.
        _clickedPiece = true;
        if (rect) {
            // The count before the click is the proof of purchase: if it has not grown by the next
            // step, the click bought nothing and no purchase is reported.
            _unlockedBefore = record.unlockedFurnitureIds.size();
            _buying = {cheapest->Data().id, cheapest->Data().name, cheapest->Data().cost, 0};
            Click(Centre(*rect));
            return;
        }
    } else if (!_buying.name.empty()) {
        if (record.unlockedFurnitureIds.size() > _unlockedBefore) {
            _buying.gemsLeft = record.gemAmount;
            _purchases.push_back(_buying);
            if (onBought) onBought(_buying);
        }
        // Emptying the name keeps the same purchase from being recorded again if the room is still
        // Viewing on a later call.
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
    // Highest sorting order first; the stable sort leaves canvases of equal order as the system
    // listed them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Engine::UI::Canvas* a, const Engine::UI::Canvas* b) { return a->SortingOrder() > b->SortingOrder(); });
    Engine::UI::EventSystem& events = Engine::UI::EventSystem::Current();
    for (Engine::UI::Canvas* canvas : canvases) {
        // Skips canvases under the game manager, which is how the game's own buttons are left out.
        if (!canvas->IsActiveAndEnabled() || canvas->GetTransform().IsChildOf(gm->GetTransform())) continue;
        for (Engine::UI::Button* button : canvas->GetComponentsInChildren<Engine::UI::Button>()) {
            if (!button->IsActiveAndEnabled() || !button->IsInteractable()) continue;
            const std::string& name = button->GetGameObject().Name();
            // Buttons are recognised by their object's name, case included, so renaming one
            // without "Close" or "Next" hides it from the bot.
            if (name.find("Close") == std::string::npos && name.find("Next") == std::string::npos) continue;
            auto* rect = button->GetComponent<Engine::UI::RectTransform>();
            if (!rect) continue;
            const Vector2 at = Centre(*rect);
            Engine::GameObject* hit = events.Raycast(at).gameObject.Get();
            // The hit may be a label or picture inside the button, so belonging to its hierarchy
            // counts. Anything else lying over the centre rules the button out.
            if (!hit || !hit->GetTransform().IsChildOf(button->GetTransform())) continue;
            Click(at);
            return true;
        }
    }
    return false;
}

// The order of the blocks matters: state changes are noted before the queue is served, so times
// stay right while events are still going out, and new decisions wait until the queue is empty.
void AutoPlayer::AfterFrame() {
    GameManager* gm = _gm.Get();
    if (!gm) return;
    const double now = Engine::Time::GameTime();
    const GameManager::State state = gm->GetState();
    if (state != _lastState) {
        // Only a new index restarts the level's clock; coming back to play on the same index keeps
        // it running.
        if (state == GameManager::State::Playing && gm->CurrentLevelIndex() != _stageIndex) {
            _stageIndex = gm->CurrentLevelIndex();
            _onStageSince = now;
            _noStroke.clear();
            _wrongCut.clear();
        }
        if (state == GameManager::State::Playing) _nextStrokeAt = now + kFirstCutDelay;
        if (state == GameManager::State::ShowingComplete) _clearedAt = now;
        // Returning from the room shows the same result again, which must not be counted as
        // another clear.
        if (state == GameManager::State::Result && _lastState == GameManager::State::MyRoom) {
            _roomBusy = false;
        } else if (state == GameManager::State::Result) {
            _pressedNext = false;
            _roomVisited = false;
            // Keeps Finished false after the last clear until the room has been visited or turned
            // down.
            _roomBusy = _buy;
            Cleared c;
            c.index = gm->CurrentLevelIndex();
            c.level = gm->CurrentLevel() ? gm->CurrentLevel()->GetGameObject().Name() : std::string();
            // For a level on stage since 12.0 s and complete at 20.5 s this gives 8.5 s, failed
            // attempts included.
            c.seconds = _clearedAt - _onStageSince;
            c.gems = gm->GetPlayData().gemAmount;
            _cleared.push_back(c);
            if (onCleared) onCleared(c);
            const bool ownDoings = _ownRetries.strayCuts + _ownRetries.offGoal + _strokesLifted > 0;
            if ((_mishapsOn || ownDoings) && _cleared.size() % 100 == 0)
                Engine::Log::Info(
                    "AutoPlayer: {} levels cleared; mishaps so far: {} wrong cuts, {} retries, {} deadlocks; on its "
                    "own: {} retries after a stray cut, {} off the goal, {} strokes lifted before another rope",
                    _cleared.size(), _mishapCounts.wrongCuts, _mishapCounts.retries, _mishapCounts.deadlocks,
                    _ownRetries.strayCuts, _ownRetries.offGoal, _strokesLifted);
        }
        _lastState = state;
    }
    if (!_pending.empty()) {
        Engine::PlatformSystem::Current().InjectEvent(NextEvent(*gm));
        return;
    }
    // Checked after the queue, so a press already sent still gets its release.
    if (Finished()) return;
    if (PressAdClose()) return;

    if (state == GameManager::State::MyRoom) {
        InRoom(*gm);
        return;
    }
    // Decided once per result screen and before the next button is pressed, since that would leave
    // the result.
    if (state == GameManager::State::Result && _roomBusy && !_roomVisited) {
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
        // With no active button yet, _pressedNext stays false and the search repeats next frame.
        if (Engine::UI::Button* next = gm->ActiveNextButton())
            if (auto* rect = next->GetComponent<Engine::UI::RectTransform>()) {
                Click(Centre(*rect));
                _pressedNext = true;
            }
        return;
    }
    // Stands before the early returns below so that time spent waiting on them also counts.
    if (state == GameManager::State::Playing) CheckStuck(*gm, now);
    if (state != GameManager::State::Playing || now < _nextStrokeAt || !_stuck.empty()) return;
    Level* level = gm->CurrentLevel();
    const Engine::Camera* camera = Engine::Camera::Main();
    if (!level || !camera || level->GameOver()) return;
    if (level != _attempt.Get()) {
        // A retry puts a new instance on stage without leaving play: wait as
        // for a level that has just come on.
        const bool retried = gm->CurrentLevelIndex() == _attemptIndex;
        _attempt = level;
        _attemptIndex = gm->CurrentLevelIndex();
        OnAttempt(*gm);
        if (retried) {
            _nextStrokeAt = now + kFirstCutDelay;
            return;
        }
    }
    // Remembers the first stroke that failed the level by accident; a planned mishap is not
    // blamed. It must come before RetryOnItsOwn, which quotes the name in its warning.
    if (level->Failed() && _wrongCut.empty() && _mishap == Mishap::None) _wrongCut = _lastTarget;
    if (_mishap == Mishap::None && RetryOnItsOwn(*gm, *level, now)) return;
    const Rope* rope = NextTarget(*gm, *level);
    if (!rope) return;
    const std::optional<Stroke> stroke = PlanStroke(*level, *rope, *camera);
    if (!stroke) {
        // A mishap whose rope no finger can reach alone gives way: no wrong
        // cut then, or the retry button instead of cutting every rope.
        if (_mishap != Mishap::None && !IsSurplus(*level, *rope)) {
            _mishap = level->Failed() ? Mishap::WrongThenRetry : Mishap::None;
            return;
        }
        // The next stroke time is not moved, so planning is tried again next frame, when the ropes
        // may hang differently. CheckStuck reports this name if no try ever succeeds.
        _noStroke = rope->GetGameObject().Name();
        return;
    }
    _noStroke.clear();
    _lastTarget = rope->GetGameObject().Name();
    const Vector2 start = stroke->start, end = stroke->end;
    _strokeRope = rope;
    // Both points must be set before the first drag step leaves, because StepIsClear measures from
    // them.
    _strokeStart = _strokeAt = start;
    Queue(InputEventType::PointerMove, start, false);
    Queue(InputEventType::PointerDown, start, true);
    // From x 100 to 160 the three steps go to 120, 140 and 160, so the release lands where the
    // last step ended.
    for (int i = 1; i <= kDragSteps; ++i)
        Queue(InputEventType::PointerMove, start + (end - start) * (float(i) / kDragSteps), true, true);
    Queue(InputEventType::PointerUp, end, false, true);
    // Counted from planning, not from the release: a stroke planned at 10.0 s allows the next at
    // 10.7 s, provided its events have all gone out.
    _nextStrokeAt = now + kBetweenCuts;
}

}  // namespace Tanglet
