#pragma once
// Rigidbody: puts its object under the physics simulation. The colliders on
// the object and on its descendants (up to the next body) give it its shape;
// after every physics step the simulated pose is written to the transform.
// Moving the transform from code teleports the body (a kinematic body is
// moved there over the next step instead). Units: kg, m, s, rad.

#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/physics/BodyDef.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

class PhysicsSystem;
class PhysicsWorld;

class Rigidbody : public Component {
    TANGLET_COMPONENT(Rigidbody)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("mass", &Rigidbody::_mass, Engine::FieldCheck::Positive());
        f("drag", &Rigidbody::_drag, Engine::FieldCheck::NotNegative());
        f("angularDrag", &Rigidbody::_angularDrag, Engine::FieldCheck::NotNegative());
        f("useGravity", &Rigidbody::_useGravity);
        f("isKinematic", &Rigidbody::_isKinematic);
        f("sleepThreshold", &Rigidbody::_sleepThreshold, Engine::FieldCheck::NotNegative());
        f("maxAngularVelocity", &Rigidbody::_maxAngularVelocity, Engine::FieldCheck::NotNegative());
    }

    float Mass() const { return _mass; }
    void SetMass(float kg);
    // Drag coefficients, 1/s: velocity decays as exp(-drag * t).
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float angularDrag);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool on);
    bool IsKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool on);
    // Below this linear speed (m/s) for 2 s a body may fall asleep; the
    // angular threshold is 1.5 times it in rad/s.
    float SleepThreshold() const { return _sleepThreshold; }
    void SetSleepThreshold(float speed);
    // The angular speed the simulation holds the body below, rad/s (0: unbounded).
    float MaxAngularVelocity() const { return _maxAngularVelocity; }
    void SetMaxAngularVelocity(float radiansPerSecond);

    // World velocities (zero while the body is not in the world).
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& metresPerSecond);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& radiansPerSecond);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // Acts over the next physics step only; a non-zero force wakes the body.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);

    // The body's world pose. Setting it teleports the body and its transform.
    Vector3 Position() const;
    void SetPosition(const Vector3& position);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& rotation);
    // Kinematic bodies travel there over the next step, pushing what they meet;
    // dynamic ones are teleported.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);
    Vector3 WorldCenterOfMass() const;

    // The server body while the component is enabled on an active object.
    BodyId Id() const { return _body; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    // Pushes a transform moved by code since the last sync; true when it did.
    void PushTransform(PhysicsWorld& world);
    void RecordTransform();

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    float _sleepThreshold = 0.1f;
    float _maxAngularVelocity = DefaultMaxAngularSpeed;

    PhysicsSystem* _system = nullptr;
    BodyId _body;
    uint64_t _syncedChange = 0;  // transform change count the world has seen
    int _depth = 0;              // ancestors, for parent-first write-back
    bool _belowBody = false;     // some ancestor carries a body (PhysicsSystem::FindRiders)
};

}  // namespace Engine
