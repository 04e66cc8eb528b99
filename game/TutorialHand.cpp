/*
 * Guides the player with a hand that sweeps across the next rope to cut and, after a failure,
 * points at the retry button. Run is a polling coroutine: it follows the level's target rope,
 * restarts the sweep when the target changes, and ends when the level is gone, has no target left
 * or has failed. PulseRetryButton is a separate coroutine that animates the button itself. Level,
 * hand and button can vanish during a wait, so they are held as Refs and tested again afterwards.
 * The tweens are linked to the level's object and do not outlive it.
 */
#include "game/TutorialHand.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Task.h"
#include "engine/core/Waits.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/tween/TargetTweens.h"
#include "engine/ui/RectTransform.h"
#include "game/Level.h"
#include "game/Rope.h"

#include <cmath>

namespace Tanglet {

using Engine::Vector3;

TutorialHand::Sweep TutorialHand::SweepAcross(Vector3 a, Vector3 b, float screenWidth) {
    // Only the screen position matters; the depth from the projection is dropped.
    const Vector3 d(b.x - a.x, b.y - a.y, 0.0f);
    // d x forward (0, 0, 1), normalised; nothing for a rope that is a point on screen.
    Vector3 n(d.y, -d.x, 0.0f);
    const float length = std::sqrt(n.x * n.x + n.y * n.y);
    // For a rope of no length on screen both ends of the sweep fall on its midpoint.
    n = length > 0.00001f ? n / length : Vector3(0.0f);
    // Makes the hand move left to right whichever end of the rope comes first: ends (100, 100) and
    // (100, 300) give n = (1, 0) and a sweep through (100, 200). For a level rope n.x is 0, and
    // the order of the ends decides the direction.
    if (n.x < 0.0f) n = -n;
    const Vector3 m((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f);
    const float k = screenWidth * kSweepWidthShare;
    return {Vector3(m.x - n.x * k, m.y - n.y * k, 0.0f), Vector3(m.x + n.x * k, m.y + n.y * k, 0.0f)};
}

Vector3 TutorialHand::RetryPoint(const std::array<Vector3, 4>& c) {
    // The weights add up to 1, so the point lies inside the button, nearer the edge between
    // corners 0 and 3. With corners (0, 0), (0, 100), (200, 100), (200, 0) it is (100, 30).
    return 0.35f * c[0] + 0.15f * c[1] + 0.15f * c[2] + 0.35f * c[3];
}

namespace {

void HideHand(const Engine::Ref<Engine::GameObject>& hand) {
    if (hand) hand->SetActive(false);
}

Engine::TweenHandle StartSweep(Rope& rope, Level& level, Engine::GameObject& hand) {
    const Engine::Camera* camera = Engine::Camera::Main();
    if (!camera) return {};
    // Both ends are projected once, so the sweep does not follow a rope that swings on.
    const Vector3 a = camera->WorldToScreenPoint(rope.GetTransform().Position());
    const Vector3 b = camera->WorldToScreenPoint(rope.ConnectedPoint());
    const TutorialHand::Sweep sweep = TutorialHand::SweepAcross(a, b, float(Engine::Screen::Width()));
    hand.SetActive(true);
    return Engine::Tweens::Move(hand.GetTransform(), sweep.to, TutorialHand::kSweepSeconds)
        .From(sweep.from)
        .SetEase(Engine::Ease::InOutQuad)
        .SetLoops(-1, Engine::LoopType::Restart)
        .SetLink(level.GetGameObject().Handle());
}

void StartRetryHint(Level& level, Engine::GameObject& hand, Engine::UI::RectTransform& retryButton) {
    // Placed before it is activated, so the hand does not show at its last place.
    hand.GetTransform().SetPosition(TutorialHand::RetryPoint(retryButton.GetWorldCorners()));
    hand.SetActive(true);
    Engine::Ref<Engine::GameObject> handRef(hand);
    Engine::Tweens::Scale(hand.GetTransform(), Vector3(1.0f), TutorialHand::kPulseSeconds)
        .From(Vector3(TutorialHand::kPulseScale, TutorialHand::kPulseScale, 1.0f))
        .SetEase(Engine::Ease::OutQuad)
        .SetLoops(-1, Engine::LoopType::Yoyo)
        .SetLink(level.GetGameObject().Handle())
        .OnKill([handRef] {
            // When the level goes, the link kills the tween; the hand is then hidden and put back
            // to scale 1 for its next use, if it still exists.
            if (!handRef) return;
            handRef->SetActive(false);
            handRef->GetTransform().SetLocalScale(Vector3(1.0f));
        });
}

}  // namespace

Engine::Task TutorialHand::PulseRetryButton(Engine::Ref<Level> level, Engine::Ref<Engine::UI::RectTransform> retryButton) {
    co_await Engine::WaitForSeconds{kRetryHintDelay};
    if (!level || !retryButton) co_return;
    Engine::Transform& button = retryButton->GetTransform();
    // Taken before the tween starts, so that the kill callback can restore this scale rather than
    // one from the middle of a pulse.
    const Vector3 rest = button.LocalScale();
    Engine::Ref<Engine::UI::RectTransform> buttonRef = retryButton;
    // From rest outwards, so that whatever else places itself by the button
    // at this moment (the tutorial's hand) sees it at rest.
    Engine::Tweens::Scale(button, Vector3(rest.x * kPulseScale, rest.y * kPulseScale, rest.z), kPulseSeconds)
        .From(rest)
        .SetEase(Engine::Ease::InQuad)
        .SetLoops(-1, Engine::LoopType::Yoyo)
        .SetLink(level->GetGameObject().Handle())
        .OnKill([buttonRef, rest] {
            if (buttonRef) buttonRef->GetTransform().SetLocalScale(rest);
        });
}

Engine::Task TutorialHand::Run(Engine::Ref<Level> level, Engine::Ref<Engine::GameObject> hand,
                               Engine::Ref<Engine::UI::RectTransform> retryButton) {
    Engine::Ref<Rope> currentRope;
    Engine::TweenHandle tweener;
    const Engine::WaitForSeconds wait{kPollSeconds};
    while (true) {
        Level* l = level.Get();
        // Asked anew at each poll; null covers a missing level, a failed one and one without a
        // target.
        Rope* rope = l && !l->Failed() ? l->GetNextTargetRope() : nullptr;
        if (!l || l->Failed() || !rope) {
            HideHand(hand);
            tweener.Kill();
            // Only a failed level goes on to the retry hint.
            if (!l || !l->Failed()) co_return;
            co_await Engine::WaitForSeconds{kRetryHintDelay};
            if (level && hand && retryButton) StartRetryHint(*level, *hand, *retryButton);
            co_return;
        }
        if (rope != currentRope.Get()) {
            // currentRope starts empty, so the first rope takes this path too and its sweep also
            // waits for the delay.
            currentRope = rope;
            HideHand(hand);
            tweener.Kill();
            co_await Engine::WaitForSeconds{kNextRopeDelay};
            Rope* still = currentRope.Get();
            // The rope may have been cut during the delay; then no sweep starts and the next poll
            // looks for another target.
            if (still && !still->HasBeenCut() && level && hand) tweener = StartSweep(*still, *level, *hand);
        }
        co_await wait;
    }
}

}  // namespace Tanglet
