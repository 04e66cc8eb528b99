/*
 * Keeps an object's body settings and transform in step with a body in the physics world. The
 * fields here are the lasting copy: OnEnable builds a BodyDef from them, and the setters store a
 * value first and pass it on only while _system is set, from OnEnable to OnDisable. Poses flow
 * both ways, so _syncedChange holds the transform change count the world already knows, and
 * PushTransform sends the pose only when the count differs. Methods that write both sides call
 * RecordTransform last, or their own write would be pushed again.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"

#include <cmath>

namespace Engine {

TANGLET_REGISTER_COMPONENT(Rigidbody)

namespace {

bool Usable(float v) { return std::isfinite(v); }

}  // namespace

void Rigidbody::OnEnable() {
    _system = &PhysicsSystem::Current();
    Transform& t = GetTransform();
    // Written as a negated > so that NaN, which fails the comparison, is caught along with zero
    // and negatives; Usable adds infinity.
    if (!(_mass > 0.0f) || !Usable(_mass)) {
        Log::Error("Rigidbody on \"{}\": mass must be a positive number (got {}); using 1", GetGameObject().Name(),
                   _mass);
        _mass = 1.0f;
    }
    BodyDef def;
    def.position = t.Position();
    def.rotation = t.Rotation();
    def.mass = _mass;
    def.drag = _drag;
    def.angularDrag = _angularDrag;
    def.useGravity = _useGravity;
    def.isKinematic = _isKinematic;
    def.sleepLinearSpeed = _sleepThreshold;
    def.sleepAngularSpeed = _sleepThreshold * 1.5f;
    def.maxAngularSpeed = _maxAngularVelocity;
    def.userData = PhysicsSystem::UserDataOf(*this);
    _body = _system->World().CreateBody(def);
    _depth = 0;
    // Counts ancestors: 0 for a root object, 2 for a child of a child.
    for (const Transform* p = t.Parent(); p; p = p->Parent()) ++_depth;
    RecordTransform();
    _system->Add(*this);
}

void Rigidbody::OnDisable() {
    if (!_system) return;
    _system->World().DestroyBody(_body);
    // Cleared before Remove, so Id() already returns none there; _system goes last because both
    // calls need it.
    _body = {};
    _system->Remove(*this);
    _system = nullptr;
}

void Rigidbody::RecordTransform() { _syncedChange = GetTransform().ChangeCount(); }

void Rigidbody::PushTransform(PhysicsWorld& world) {
    const Transform& t = GetTransform();
    if (t.ChangeCount() == _syncedChange) return;
    if (_isKinematic) world.MoveKinematic(_body, t.Position(), t.Rotation());
    else world.SetPose(_body, t.Position(), t.Rotation());
    _syncedChange = t.ChangeCount();
}

void Rigidbody::SetMass(float kg) {
    // Unlike in OnEnable, a bad value is refused and the old mass stays.
    if (!(kg > 0.0f) || !Usable(kg)) {
        Log::Error("Rigidbody::SetMass on \"{}\": mass must be a positive number (got {})", GetGameObject().Name(), kg);
        return;
    }
    _mass = kg;
    if (_system) _system->World().SetMass(_body, kg);
}

void Rigidbody::SetDrag(float drag) {
    // -1 and NaN both become 0: std::max returns its first argument when the comparison fails.
    _drag = std::max(0.0f, drag);
    if (_system) _system->World().SetDrag(_body, _drag, _angularDrag);
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    _angularDrag = std::max(0.0f, angularDrag);
    if (_system) _system->World().SetDrag(_body, _drag, _angularDrag);
}

void Rigidbody::SetUseGravity(bool on) {
    _useGravity = on;
    if (_system) _system->World().SetUseGravity(_body, on);
}

void Rigidbody::SetIsKinematic(bool on) {
    if (_isKinematic == on) return;
    _isKinematic = on;
    if (!_system) return;
    // A transform moved by code while the body was dynamic is where it now starts.
    if (GetTransform().ChangeCount() != _syncedChange) PushTransform(_system->World());
    // The push above runs while the world's body still has its old type. Turning kinematic,
    // MoveKinematic meets a body that is still dynamic, which the Bullet world teleports; turning
    // dynamic, PushTransform picks SetPose. Neither leaves a velocity from the jump.
    _system->World().SetKinematic(_body, on);
}

void Rigidbody::SetSleepThreshold(float speed) {
    _sleepThreshold = std::max(0.0f, speed);
    if (_system) _system->World().SetSleepThresholds(_body, _sleepThreshold, _sleepThreshold * 1.5f);
}

void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
    _maxAngularVelocity = std::max(0.0f, radiansPerSecond);
    if (_system) _system->World().SetMaxAngularSpeed(_body, _maxAngularVelocity);
}

Vector3 Rigidbody::Velocity() const { return _system ? _system->World().GetLinearVelocity(_body) : Vector3(0.0f); }

void Rigidbody::SetVelocity(const Vector3& v) {
    if (_system) _system->World().SetLinearVelocity(_body, v);
}

Vector3 Rigidbody::AngularVelocity() const {
    return _system ? _system->World().GetAngularVelocity(_body) : Vector3(0.0f);
}

void Rigidbody::SetAngularVelocity(const Vector3& v) {
    if (_system) _system->World().SetAngularVelocity(_body, v);
}

bool Rigidbody::IsSleeping() const { return _system && _system->World().IsSleeping(_body); }

void Rigidbody::WakeUp() {
    if (_system) _system->World().WakeUp(_body);
}

void Rigidbody::Sleep() {
    if (_system) _system->World().Sleep(_body);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!_system) return;
    // A NaN or infinite component would get into the body's velocity and from there into its pose.
    if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z)) {
        Log::Error("Rigidbody::AddForce on \"{}\": the force is not finite; ignored", GetGameObject().Name());
        return;
    }
    _system->World().AddForce(_body, force, mode);
}

Vector3 Rigidbody::Position() const {
    if (!_system) return GetTransform().Position();
    return _system->World().GetPose(_body).position;
}

Quaternion Rigidbody::Rotation() const {
    if (!_system) return GetTransform().Rotation();
    return _system->World().GetPose(_body).rotation;
}

void Rigidbody::SetPosition(const Vector3& position) {
    GetTransform().SetPosition(position);
    if (!_system) return;
    _system->World().SetPose(_body, position, GetTransform().Rotation());
    RecordTransform();
}

void Rigidbody::SetRotation(const Quaternion& rotation) {
    GetTransform().SetRotation(rotation);
    if (!_system) return;
    _system->World().SetPose(_body, GetTransform().Position(), rotation);
    RecordTransform();
}

void Rigidbody::MovePosition(const Vector3& position) {
    if (!_system || !_isKinematic) {
        SetPosition(position);
        return;
    }
    _system->World().MoveKinematic(_body, position, Rotation());
    GetTransform().SetPosition(position);
    RecordTransform();
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (!_system || !_isKinematic) {
        SetRotation(rotation);
        return;
    }
    // Position() reads the body, which the Bullet world moves at once, so MovePosition followed by
    // MoveRotation before a step keeps both targets.
    _system->World().MoveKinematic(_body, Position(), rotation);
    GetTransform().SetRotation(rotation);
    RecordTransform();
}

Vector3 Rigidbody::WorldCenterOfMass() const {
    if (!_system) return GetTransform().Position();
    const Pose pose = _system->World().GetPose(_body);
    // The local offset is turned into world axes before it is added: a centre at (0, 1, 0) on a
    // body at (5, 0, 0) turned 90 degrees about z lies at (4, 0, 0).
    return pose.position + pose.rotation * _system->World().GetCenterOfMass(_body);
}

}  // namespace Engine
