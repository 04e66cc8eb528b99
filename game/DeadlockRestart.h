#pragma once
// The restart that follows a deadlock (every rope cut, goal not met): a call
// 3 s of game time later, linked to the level's object so that it is dropped
// when the level goes first (a retry that already rebuilt it).

#include "engine/tween/TweenHandle.h"

#include <functional>

namespace Tanglet {

class Level;

class DeadlockRestart {
public:
    static constexpr float kDelaySeconds = 3.0f;  // game time

    // Replaces a restart still pending.
    void Schedule(Level& level, std::function<void()> restart);
    void Cancel() { _call.Kill(); }
    bool Pending() const { return _call.IsActive(); }

private:
    Engine::TweenHandle _call;
};

}  // namespace Tanglet
