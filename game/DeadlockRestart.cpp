/*
 * Keeps at most one delayed restart: the old call is killed before anything else, so Schedule
 * without a tween manager leaves nothing pending.
 */
#include "game/DeadlockRestart.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TargetTweens.h"
#include "engine/tween/TweenManager.h"
#include "game/Level.h"

namespace Tanglet {

void DeadlockRestart::Schedule(Level& level, std::function<void()> restart) {
    _call.Kill();
    Engine::TweenManager* tweens = Engine::Tweens::Manager();
    if (!tweens) return;
    _call = tweens->DelayedCall(kDelaySeconds, std::move(restart), /*ignoreTimeScale=*/false)
                .SetLink(level.GetGameObject().Handle());
}

}  // namespace Tanglet
