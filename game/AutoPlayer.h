#pragma once
// A player bot that plays through the real input path: it reads which ropes
// of the level on stage are surplus, finds where each one's drawn curve lies
// on screen, and queues a press, drag steps across the curve and a release as
// pointer events into the platform's input queue, one event a frame, as the
// mouse would send them. On the result panel it presses next at the button's
// screen rectangle; when an interstitial comes up it presses its close button,
// or the emergency next button when the ad never ends.
// With furniture buying on, after a clear with gems enough for an offer it
// opens My Room, buys the cheapest piece it can afford and leaves, all by
// clicks at the buttons' screen rectangles.
// It never cuts a rope by calling the level.

#include "engine/core/Math.h"
#include "engine/core/InputEvent.h"
#include "game/GameManager.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace Tanglet {

class Rope;

class AutoPlayer {
public:
    static constexpr float kFirstCutDelay = 0.6f;   // game time after a level comes on stage
    static constexpr float kBetweenCuts = 0.7f;     // game time between strokes
    static constexpr float kStrokeHalfLength = 36.0f;  // pixels either side of the curve
    static constexpr int kDragSteps = 3;

    struct Cleared {
        int index = 0;          // level index, from 0
        std::string level;      // template name
        double seconds = 0;     // game time from coming on stage to the clear
        int gems = 0;           // gems owned once the result shows
    };

    // levels: stop after that many clears (0: play on).
    AutoPlayer(GameManager& gameManager, int levels);

    // After every frame: looks at the game and queues what comes next.
    void AfterFrame();
    bool Finished() const { return _levels > 0 && int(_cleared.size()) >= _levels && !_roomBusy; }
    // Buy furniture in My Room after clears (off by default).
    void SetBuyFurniture(bool buy) { _buy = buy; }
    struct Bought {
        int32_t id = 0;
        std::string name;
        int cost = 0;
        int gemsLeft = 0;
    };
    const std::vector<Bought>& Purchases() const { return _purchases; }
    // Heard once per purchase, when the room shows it.
    std::function<void(const Bought&)> onBought;
    const std::vector<Cleared>& ClearedLevels() const { return _cleared; }
    // Heard once per clear, when its result shows.
    std::function<void(const Cleared&)> onCleared;

    // A stroke across the rope's drawn curve where no other uncut rope is
    // near and the press is not over the interface; false when there is
    // none on screen.
    static bool PlanStroke(const Level& level, const Rope& rope, const Engine::Camera& camera, Engine::Vector2& start,
                           Engine::Vector2& end);

private:
    void Queue(Engine::InputEventType type, Engine::Vector2 position, bool pressed);
    void Click(Engine::Vector2 position);
    // While an ad holds the game: presses its close button or the emergency
    // next button, whichever lies on top; false when there is none to press.
    bool PressAdClose();
    // Whether the result panel offers My Room and the gems buy one of its offers.
    bool WantsRoom(const GameManager& gm) const;
    void InRoom(GameManager& gm);

    Engine::Ref<GameManager> _gm;
    int _levels = 0;
    std::deque<Engine::InputEvent> _pending;
    std::vector<Cleared> _cleared;
    GameManager::State _lastState = GameManager::State::None;
    int _stageIndex = -1;         // the index whose time is being counted
    double _onStageSince = 0;     // game time
    double _clearedAt = 0;
    double _nextStrokeAt = 0;
    bool _pressedNext = false;
    bool _buy = false;
    bool _roomBusy = false;     // a visit to My Room is due or under way
    bool _roomVisited = false;  // on this result screen
    bool _clickedPiece = false; // in this visit
    size_t _unlockedBefore = 0;
    Bought _buying;
    std::vector<Bought> _purchases;
};

}  // namespace Tanglet
