/*
 * Makes tweens by handing the tween manager a getter, a setter, a goal and a duration. Two
 * templates do this for plain values; Euler rotations and punches call the manager directly,
 * because they need methods other than To. Each tween is then tied to its object with SetTarget
 * and SetLink. When no manager can be found, the caller gets an empty handle.
 */
#include "engine/tween/TargetTweens.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace Engine::Tweens {

namespace {

// A tween of one of the transform's values, linked to the transform (it is
// gone with its game object, and inactive with it).
template <class Get, class Set, class Value>
TweenHandle OnTransform(Transform& t, Get get, Set set, const Value& end, float duration) {
    TweenManager* m = Manager();
    if (!m) return {};
    return m->To(std::move(get), std::move(set), end, duration).SetTarget(&t).SetLink(t.Handle());
}

// Takes the link from the target's TweenLink(), where OnTransform uses the transform's handle, so
// Target must offer that method.
template <class Target, class Get, class Set, class Value>
TweenHandle OnTarget(Target& target, Get get, Set set, const Value& end, float duration) {
    TweenManager* m = Manager();
    if (!m) return {};
    return m->To(std::move(get), std::move(set), end, duration).SetTarget(&target).SetLink(target.TweenLink());
}

}  // namespace

TweenManager* Manager() {
    // The current manager wins even when a runtime exists; the runtime is asked only when there is
    // none.
    if (TweenManager* m = TweenManager::Current()) return m;
    if (Runtime::HasCurrent()) return &Runtime::Current().System<TweenManager>();
    Log::Error("Tweens: no tween manager and no runtime to make one on");
    return nullptr;
}

TweenHandle Move(Transform& t, const Vector3& position, float duration) {
    // The lambdas outlive this call, so they copy a plain pointer. It does not keep the transform
    // alive, which is why the link set in OnTransform matters.
    Transform* p = &t;
    return OnTransform(
        t, [p] { return p->Position(); }, [p](const Vector3& v) { p->SetPosition(v); }, position, duration);
}

TweenHandle LocalMove(Transform& t, const Vector3& localPosition, float duration) {
    Transform* p = &t;
    return OnTransform(
        t, [p] { return p->LocalPosition(); }, [p](const Vector3& v) { p->SetLocalPosition(v); },
        localPosition, duration);
}

TweenHandle LocalMoveAxis(Transform& t, int axis, float value, float duration) {
    if (axis < 0 || axis > 2) {
        Log::Error("Tweens.LocalMoveAxis: axis {} is not 0 (x), 1 (y) or 2 (z)", axis);
        return {};
    }
    Transform* p = &t;
    return OnTransform(
        t, [p, axis] { return p->LocalPosition()[axis]; },
        [p, axis](float v) {
            // Reads the position again on every write and replaces one component, so tweens on
            // different axes can run together. With axis 1, value 3 and a start of (2, 0, 5), y
            // goes from 0 to 3 while x and z keep whatever they hold at that moment.
            Vector3 position = p->LocalPosition();
            position[axis] = v;
            p->SetLocalPosition(position);
        },
        value, duration);
}

TweenHandle Scale(Transform& t, const Vector3& localScale, float duration) {
    Transform* p = &t;
    return OnTransform(
        t, [p] { return p->LocalScale(); }, [p](const Vector3& v) { p->SetLocalScale(v); }, localScale,
        duration);
}

TweenHandle Rotate(Transform& t, const Vector3& eulerAngles, float duration) {
    TweenManager* m = Manager();
    if (!m) return {};
    Transform* p = &t;
    // The getter gives a quaternion but the goal is in Euler angles, so this needs ToRotation;
    // OnTransform would pass the angles to To.
    return m->ToRotation([p] { return p->Rotation(); }, [p](const Quaternion& q) { p->SetRotation(q); }, eulerAngles,
                         duration)
        .SetTarget(&t)
        .SetLink(t.Handle());
}

TweenHandle LocalRotate(Transform& t, const Vector3& localEulerAngles, float duration) {
    TweenManager* m = Manager();
    if (!m) return {};
    Transform* p = &t;
    return m->ToRotation([p] { return p->LocalRotation(); }, [p](const Quaternion& q) { p->SetLocalRotation(q); },
                         localEulerAngles, duration)
        .SetTarget(&t)
        .SetLink(t.Handle());
}

TweenHandle RotateQuaternion(Transform& t, const Quaternion& rotation, float duration) {
    Transform* p = &t;
    return OnTransform(
        t, [p] { return p->Rotation(); }, [p](const Quaternion& q) { p->SetRotation(q); }, rotation,
        duration);
}

TweenHandle LocalRotateQuaternion(Transform& t, const Quaternion& localRotation, float duration) {
    Transform* p = &t;
    return OnTransform(
        t, [p] { return p->LocalRotation(); }, [p](const Quaternion& q) { p->SetLocalRotation(q); },
        localRotation, duration);
}

TweenHandle PunchScale(Transform& t, const Vector3& punch, float duration, int vibrato, float elasticity) {
    TweenManager* m = Manager();
    if (!m) return {};
    Transform* p = &t;
    // punch is an offset to jolt by, not a scale to reach. By the rule in Punch.h, vibrato 10 over
    // 0.5 seconds makes 5 swings, the first heading for 4/5 of punch and the last for zero.
    return m->Punch([p] { return p->LocalScale(); }, [p](const Vector3& v) { p->SetLocalScale(v); }, punch, duration,
                    vibrato, elasticity)
        .SetTarget(&t)
        .SetLink(t.Handle());
}

TweenHandle PunchPosition(Transform& t, const Vector3& punch, float duration, int vibrato, float elasticity) {
    TweenManager* m = Manager();
    if (!m) return {};
    Transform* p = &t;
    return m->Punch([p] { return p->LocalPosition(); }, [p](const Vector3& v) { p->SetLocalPosition(v); }, punch,
                    duration, vibrato, elasticity)
        .SetTarget(&t)
        .SetLink(t.Handle());
}

TweenHandle ColorTo(IColorTweenTarget& target, const Color& color, float duration) {
    IColorTweenTarget* p = &target;
    return OnTarget(
        target, [p] { return p->GetTweenColor(); }, [p](const Color& c) { p->SetTweenColor(c); }, color,
        duration);
}

TweenHandle Fade(IColorTweenTarget& target, float alpha, float duration) {
    IColorTweenTarget* p = &target;
    return OnTarget(
        target, [p] { return p->GetTweenColor().a; },
        [p](float a) {
            // Only alpha is replaced, so red, green and blue can change during the fade. ColorTo
            // writes the whole colour, alpha included, so the two compete for alpha when run on
            // one target together.
            Color c = p->GetTweenColor();
            c.a = a;
            p->SetTweenColor(c);
        },
        alpha, duration);
}

// A class that implements both the colour and the alpha interface must be cast to one of them by
// the caller, or the call to Fade is ambiguous.
TweenHandle Fade(IAlphaTweenTarget& target, float alpha, float duration) {
    IAlphaTweenTarget* p = &target;
    return OnTarget(
        target, [p] { return p->GetTweenAlpha(); }, [p](float a) { p->SetTweenAlpha(a); }, alpha, duration);
}

TweenHandle FillAmount(IFillTweenTarget& target, float amount, float duration) {
    IFillTweenTarget* p = &target;
    // The amount is passed on as given, with no clamping here.
    return OnTarget(
        target, [p] { return p->GetTweenFill(); }, [p](float f) { p->SetTweenFill(f); }, amount, duration);
}

}  // namespace Engine::Tweens
