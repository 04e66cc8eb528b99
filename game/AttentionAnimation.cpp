/*
 * Start builds one endless punch-scale sequence and links it to the object, so that pausing and
 * restarting need no further code here.
 */
#include "game/AttentionAnimation.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TargetTweens.h"
#include "engine/tween/TweenManager.h"

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(AttentionAnimation)

namespace {
const Engine::Vector3 kPunch{0.08f, 0.08f, 0.0f};  // fraction of the scale
constexpr float kPunchSeconds = 0.4f;
constexpr float kStartDelaySeconds = 1.0f;
}  // namespace

void AttentionAnimation::Start() {
    // Without a tween manager the component stays idle and Pulse() keeps returning the default
    // sequence.
    Engine::TweenManager* tweens = Engine::Tweens::Manager();
    if (!tweens) return;
    _pulse = tweens->CreateSequence();
    // A loop count of -1 repeats without end.
    _pulse.Append(Engine::Tweens::PunchScale(GetTransform(), kPunch, kPunchSeconds, 1, 1.0f))
        .SetDelay(kStartDelaySeconds)
        .SetEase(Engine::Ease::InQuad)
        .SetLoops(-1)
        .SetLink(GetGameObject().Handle(), Engine::LinkBehaviour::PauseOnDisableRestartOnEnable);
    _pulse.Play();
}

}  // namespace Tanglet
