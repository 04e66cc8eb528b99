/*
 * Turns the room view by keeping one yaw, which the swing, the drag and LookAt all change and
 * clamp to the same limit. A zero move direction means the swing is paused, and the start time
 * then says when it may resume. Initialize has to run before the first turn, since it reads the
 * pitch that each rotation is rebuilt with.
 */
#include "engine/core/FieldTraits.h"
#include "game/myroom/MyRoomCamera.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/tween/TargetTweens.h"
#include "engine/tween/WaitForTween.h"

#include <cmath>

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(MyRoomCamera)

using Engine::Math::Clamp;
using Engine::Math::Sign;

void MyRoomCamera::Initialize() {
    _rotationX = GetTransform().LocalEulerAngles().x;
    _rotationY = 0.0f;
}

void MyRoomCamera::StopAutoMove() {
    _speed = 0.0f;
    _moveDirection = 0.0f;
    // Game time does not reach this value, so the pause lasts until OnEndDrag sets a real time or
    // StartAutoMove gives a direction.
    _moveStartTime = kNever;
}

void MyRoomCamera::FixedUpdate() { Swing(Engine::Time::DeltaTime()); }

void MyRoomCamera::Swing(float dt) {
    if (_moveDirection == 0.0f) {
        if (Engine::Time::GameTime() < static_cast<double>(_moveStartTime)) return;
        // Resume heading to the other side of wherever the drag left the view.
        _moveDirection = _rotationY >= 0.0f ? -1.0f : 1.0f;
    }
    const float sY = Sign(_rotationY);
    const float sD = Sign(_moveDirection);
    float a = _moveDirection * kAcceleration * dt;
    // Beyond 45 degrees and still heading outward, the push is reversed. Full speed, 0.15 * 60 = 9
    // degrees per second, is lost in 1.5 s, over about 6.75 degrees, so the view usually turns
    // round near 52, short of the limit.
    if (std::abs(_rotationY) > kBrakeAngle && sY == sD) a = -a;
    _speed = Clamp(_speed + a, -kMaxSpeed, kMaxSpeed);
    _rotationY += dt * _speed * 60.0f;
    const bool atLimit = std::abs(_rotationY) >= _rotationLimit && sY == sD;
    // Speed opposed to the direction means the brake has used it up; that, or reaching the limit,
    // starts the way back from rest.
    if (atLimit || Sign(_speed) != Sign(_moveDirection)) {
        _moveDirection = -_moveDirection;
        _rotationY = Clamp(_rotationY, -_rotationLimit, _rotationLimit);
        _speed = 0.0f;
    }
    ApplyRotation();
}

void MyRoomCamera::OnDrag(const Engine::Vector3& start, const Engine::Vector3& end) {
    StopAutoMove();
    const float width = static_cast<float>(Engine::Screen::Width());
    const float height = static_cast<float>(Engine::Screen::Height());
    if (width <= 0.0f || height <= 0.0f) return;
    float dx = (end.x - start.x) * kDragDegreesPerWidth / width;
    // Wider screens show more of the room, so the same stroke turns further.
    const float aspect = width / height;
    if (aspect > kBaseAspect) dx *= aspect / kBaseAspect;
    // Dragging to the right lowers the yaw. Half the screen's width gives 17.5 degrees at 9:16,
    // and about 23.3 at an aspect of 0.75.
    _rotationY = Clamp(_rotationY - dx, -_rotationLimit, _rotationLimit);
    ApplyRotation();
}

void MyRoomCamera::OnEndDrag() { _moveStartTime = static_cast<float>(Engine::Time::GameTime()) + kResumeSeconds; }

Engine::Task MyRoomCamera::LookAt(Engine::Vector3 position, float duration) {
    StopAutoMove();
    Engine::Transform* view = _camera ? &_camera->GetTransform() : &GetTransform();
    const Engine::Vector3 from = view->Position();
    const Engine::Vector3 direction{position.x - from.x, 0.0f, position.z - from.z};
    float yaw = 0.0f;
    if (direction.x != 0.0f || direction.z != 0.0f)
        yaw = Engine::Math::EulerAngles(Engine::Math::LookRotation(Engine::Math::Normalized(direction))).y;
    Engine::Log::Info("MyRoomCamera: looking at yaw {:.1f}", yaw);
    // Brings the yaw to -180..180 before clamping: 350 becomes -10, where clamping 350 itself
    // would turn the view to +55.
    if (yaw > 180.0f) yaw -= 360.0f;
    // Stored before the turn ends, so a later drag or swing carries on from the target yaw.
    _rotationY = Clamp(yaw, -_rotationLimit, _rotationLimit);
    Engine::TweenHandle turn =
        Engine::Tweens::LocalRotateQuaternion(*view, Engine::Math::Euler(_rotationX, _rotationY, 0.0f), duration)
            .SetEase(Engine::Ease::OutQuad)
            .SetLink(GetGameObject().Handle());
    co_await Engine::WaitForTween{turn};
}

void MyRoomCamera::ApplyRotation() { GetTransform().SetLocalRotation(Engine::Math::Euler(_rotationX, _rotationY, 0.0f)); }

}  // namespace Tanglet
