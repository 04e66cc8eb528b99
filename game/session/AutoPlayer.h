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
// Each drag step is looked at again just before it goes, as a player watches
// the finger: once the rope is cut, or where a rope has swung into the way,
// the finger lifts. After a wrong cut of its own, or when the level has not
// completed long after its last surplus rope was cut, it presses retry.
// It never cuts a rope by calling the level.

#include "engine/core/Math.h"
#include "engine/core/InputEvent.h"
#include "game/GameManager.h"
#include "game/StrokePlanner.h"

#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Tanglet {

class Rope;

class AutoPlayer {
public:
    static constexpr float kFirstCutDelay = 0.6f;  // game time after a level comes on stage
    static constexpr float kBetweenCuts = 0.7f;    // game time between strokes
    static constexpr int kDragSteps = 3;
    static constexpr float kStrokeClearance = 8.0f;  // pixels from every rope the stroke must miss
    // Game time on one level (retries included) after which the bot gives
    // up: it names the level and why, and ends the run with status 1.
    static constexpr double kStuckSeconds = 120.0;
    // Game time after the last surplus rope was cut without the level
    // completing, after which the bot presses retry: a validated level
    // completes well within it.
    static constexpr double kRetryAfterSeconds = 10.0;

    struct Cleared {
        int index = 0;       // level index, from 0
        std::string level;   // template name
        double seconds = 0;  // game time from coming on stage to the clear
        int gems = 0;        // gems owned once the result shows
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
    // Mishaps a player makes, drawn from `seed` once per level: a wrong cut
    // and then every rope (the level deadlocks and restarts itself), a wrong
    // cut and the retry button, or the retry button halfway. Each level is
    // then played cleanly on its next attempt. For soak runs.
    void SetMishaps(uint32_t seed);
    // The environment variable that turns them on with its seed.
    static constexpr const char* kMishapsVariable = "TANGLET_AUTOPLAY_MISHAPS";
    struct MishapCounts {
        int wrongCuts = 0, retries = 0, deadlocks = 0;
    };
    const MishapCounts& Mishaps() const { return _mishapCounts; }
    // The retries the bot pressed on its own: after a stroke also cut a rope
    // the level needs, and when the level did not complete in time after its
    // last surplus rope was cut. Each is logged with the level.
    struct OwnRetries {
        int strayCuts = 0, offGoal = 0;
    };
    const OwnRetries& Retries() const { return _ownRetries; }
    // Strokes whose finger lifted early: a rope swung into the way of a drag step.
    int StrokesLifted() const { return _strokesLifted; }

    // Set once the bot has given up on a level: which, and why.
    const std::string& StuckOn() const { return _stuck; }

    // What a finger may do in play: press on screen where no interface
    // element takes the pointer, release on screen.
    static StrokeRules StrokeRulesInPlay();
    // A stroke across the rope's drawn curve that crosses no other intact
    // rope, under those rules; none when there is none on screen.
    static std::optional<Stroke> PlanStroke(const Level& level, const Rope& rope, const Engine::Camera& camera);

private:
    void Queue(Engine::InputEventType type, Engine::Vector2 position, bool pressed, bool strokeStep = false);
    // The next queued event, as it goes now: a drag step of a stroke whose
    // rope is cut or gone, or that would cross another rope, becomes the
    // finger lifting where it is (and the rest of the stroke is dropped).
    Engine::InputEvent NextEvent(GameManager& gm);
    bool StepIsClear(GameManager& gm, Engine::Vector2 to) const;
    // After a wrong cut of its own or a level that came to rest off its goal:
    // presses retry once in this attempt; true when it did.
    bool RetryOnItsOwn(GameManager& gm, Level& level, double now);
    void Click(Engine::Vector2 position);
    // While an ad holds the game: presses its close button or the emergency
    // next button, whichever lies on top; false when there is none to press.
    bool PressAdClose();
    // Whether the result panel offers My Room and the gems buy one of its offers.
    bool WantsRoom(const GameManager& gm) const;
    void InRoom(GameManager& gm);

    void CheckStuck(const GameManager& gm, double now);
    enum class Mishap { None,
                        WrongThenEveryRope,
                        WrongThenRetry,
                        RetryHalfway };
    // A new attempt at a level is on stage: draws its mishap.
    void OnAttempt(const GameManager& gm);
    // The rope the next stroke goes for, mishaps included; null: none now.
    const Rope* NextTarget(GameManager& gm, Level& level);

    Engine::Ref<GameManager> _gm;
    std::string _noStroke;  // the rope no stroke could be planned for at the last try, if any
    bool _mishapsOn = false;
    std::mt19937 _mishapRng;
    Mishap _mishap = Mishap::None;
    int _mishapIndex = -1;  // the level index whose mishap has been drawn
    bool _retried = false;  // in this attempt
    bool _sawFail = false;  // in this attempt
    Engine::Ref<Level> _attempt;
    int _attemptIndex = -1;
    MishapCounts _mishapCounts;
    std::string _lastTarget;  // the rope of the last stroke
    std::string _wrongCut;    // the rope whose stroke first cut a rope the level needs, on this level
    std::string _stuck;
    int _levels = 0;
    struct Pending {
        Engine::InputEvent event;
        bool strokeStep = false;  // a drag step or the release of a stroke
    };
    std::deque<Pending> _pending;
    Engine::Ref<const Rope> _strokeRope;  // the rope of the stroke under way
    Engine::Vector2 _strokeStart{0.0f}, _strokeAt{0.0f};
    int _strokesLifted = 0;
    OwnRetries _ownRetries;
    bool _ownRetry = false;   // pressed in this attempt
    double _allCutAt = -1.0;  // game time the last surplus rope was seen cut in this attempt
    std::vector<Cleared> _cleared;
    GameManager::State _lastState = GameManager::State::None;
    int _stageIndex = -1;      // the index whose time is being counted
    double _onStageSince = 0;  // game time
    double _clearedAt = 0;
    double _nextStrokeAt = 0;
    bool _pressedNext = false;
    bool _buy = false;
    bool _roomBusy = false;      // a visit to My Room is due or under way
    bool _roomVisited = false;   // on this result screen
    bool _clickedPiece = false;  // in this visit
    size_t _unlockedBefore = 0;
    Bought _buying;
    std::vector<Bought> _purchases;
};

}  // namespace Tanglet
