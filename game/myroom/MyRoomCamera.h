#pragma once
// The My Room view: a camera that turns about the vertical axis within 55
// degrees either side of its resting direction. Left alone it swings slowly
// back and forth (every physics step); a horizontal drag turns it directly
// and stops the swing, which resumes 2 s after the drag ends; a purchase
// turns it smoothly towards the new piece. The drag and the swing turn this
// component's own transform, LookAt turns the camera's; the scene puts the
// component on the camera's object so that both are the same view.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/core/Task.h"
#include "engine/render/Camera.h"

#include <limits>

namespace Tanglet {

class MyRoomCamera : public Engine::Component {
    TANGLET_COMPONENT(MyRoomCamera)
public:
    static constexpr float _rotationLimit = 55.0f;        // degrees either side
    static constexpr float kMaxSpeed = 0.15f;             // degrees per 1/60 s
    static constexpr float kAcceleration = 0.1f;          // speed units per second
    static constexpr float kBrakeAngle = 45.0f;           // degrees: beyond it an outward swing brakes
    static constexpr float kDragDegreesPerWidth = 35.0f;  // a drag across the whole screen
    static constexpr float kResumeSeconds = 2.0f;         // after a drag ends
    static constexpr float kBaseAspect = 0.5625f;         // 9:16
    static constexpr float kNever = std::numeric_limits<float>::max();

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_camera", &MyRoomCamera::_camera);
    }

    // Takes the fixed pitch from this object's local rotation.
    void Initialize();
    void StartAutoMove() { _moveDirection = 1.0f; }
    void StopAutoMove();
    // Turns by the horizontal part of a drag step (screen pixels).
    void OnDrag(const Engine::Vector3& startScreenPoint, const Engine::Vector3& endScreenPoint);
    void OnEndDrag();
    // Frame task: turns the camera towards a world position over duration
    // seconds (OutQuad); the swing stays stopped afterwards.
    Engine::Task LookAt(Engine::Vector3 position, float duration);

    Engine::Camera* Camera() const { return _camera.Get(); }
    void SetCamera(Engine::Camera* camera) { _camera = camera; }

    float RotationX() const { return _rotationX; }
    float RotationY() const { return _rotationY; }
    float Speed() const { return _speed; }
    float MoveDirection() const { return _moveDirection; }
    float MoveStartTime() const { return _moveStartTime; }

    // The automatic swing over one step of dt seconds.
    void Swing(float dt);
    void FixedUpdate() override;

private:
    void ApplyRotation();

    Engine::Ref<Engine::Camera> _camera;
    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _speed = 0.0f;
    float _moveDirection = 0.0f;
    float _moveStartTime = kNever;
};

}  // namespace Tanglet
