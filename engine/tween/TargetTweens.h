#pragma once
// Shortcuts that tween a transform or an adapter target on the current tween
// manager (TweenManager::Current(), else the current runtime's). Each is a
// getter and a setter on the target, with the target as the tween's target
// (for TweenManager::KillTarget) and linked to the target's object, so that
// destroying the object kills the tween. Durations in seconds.

#include "engine/core/Math.h"
#include "engine/core/ColorTarget.h"
#include "engine/tween/TweenHandle.h"

namespace Engine {

class Transform;
class TweenManager;

namespace Tweens {

// The manager the shortcuts use; made on the current runtime when needed.
// Null (with a logged error) when there is neither.
TweenManager* Manager();

TweenHandle Move(Transform& transform, const Vector3& position, float duration);
TweenHandle LocalMove(Transform& transform, const Vector3& localPosition, float duration);
// One axis of the local position (0 x, 1 y, 2 z); the other two stay free.
TweenHandle LocalMoveAxis(Transform& transform, int axis, float value, float duration);
inline TweenHandle LocalMoveX(Transform& t, float x, float duration) { return LocalMoveAxis(t, 0, x, duration); }
inline TweenHandle LocalMoveY(Transform& t, float y, float duration) { return LocalMoveAxis(t, 1, y, duration); }
inline TweenHandle LocalMoveZ(Transform& t, float z, float duration) { return LocalMoveAxis(t, 2, z, duration); }
TweenHandle Scale(Transform& transform, const Vector3& localScale, float duration);
inline TweenHandle Scale(Transform& t, float uniform, float duration) { return Scale(t, Vector3(uniform), duration); }
// Towards Euler angles in degrees, each angle the short way round.
TweenHandle Rotate(Transform& transform, const Vector3& eulerAngles, float duration);
TweenHandle LocalRotate(Transform& transform, const Vector3& localEulerAngles, float duration);
TweenHandle RotateQuaternion(Transform& transform, const Quaternion& rotation, float duration);
TweenHandle LocalRotateQuaternion(Transform& transform, const Quaternion& localRotation, float duration);
TweenHandle PunchScale(Transform& transform, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1);
TweenHandle PunchPosition(Transform& transform, const Vector3& punch, float duration, int vibrato = 10,
                          float elasticity = 1);

TweenHandle ColorTo(IColorTweenTarget& target, const Color& color, float duration);
// The alpha of the target's colour; the colour itself stays.
TweenHandle Fade(IColorTweenTarget& target, float alpha, float duration);
TweenHandle Fade(IAlphaTweenTarget& target, float alpha, float duration);
TweenHandle FillAmount(IFillTweenTarget& target, float amount, float duration);

}  // namespace Tweens
}  // namespace Engine
