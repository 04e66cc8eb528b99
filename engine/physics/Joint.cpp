/*
 * Keeps one joint in the world in step with the component's settings and with the bodies on its
 * two sides. Setters and OnEnable mark it dirty, and Sync does the work: it builds through
 * CommonDef and CreateInWorld, drops the joint when a side is destroyed, or passes on a moved
 * transform. Awake records the rest pose, which CommonDef uses as long as the connected body is
 * still the one recorded.
 */
#include "engine/physics/Joint.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"

namespace Engine {

namespace {

// Finite stand-ins for "no limit" become the server's infinity.
float Limit(float value) { return value >= Joint::kUnbreakable ? PhysicsInfinity : value; }

}  // namespace

// Stores this object's pose in the connected body's frame. With that body at (1, 0, 0) turned 90
// degrees about z and this object at (1, 2, 0), the rest position is (2, 0, 0).
void Joint::Awake() {
    const Rigidbody* connected = _connectedBody.Get();
    if (!connected || &connected->GetGameObject() == &GetGameObject()) return;
    const Transform& own = GetTransform();
    const Transform& other = connected->GetTransform();
    const Quaternion inverse = glm::inverse(other.Rotation());
    _restPosition = inverse * (own.Position() - other.Position());
    _restRotation = inverse * own.Rotation();
    _restConnectedHandle = connected->Handle();
}

void Joint::OnEnable() {
    _system = &PhysicsSystem::Current();
    _dirty = true;
    _lost = false;
    _system->Add(*this);
}

void Joint::OnDisable() {
    if (!_system) return;
    Release(_system->World());
    _system->Remove(*this);
    _system = nullptr;
}

// Several changes before the next Sync cost one rebuild.
void Joint::SettingsChanged() {
    _dirty = true;
    if (_system) _system->JointsChanged();
}

// Clearing the built ids lets Sync notice a body that comes back, as its id then differs.
void Joint::Release(PhysicsWorld& world) {
    if (_joint) world.DestroyJoint(_joint);
    _joint = {};
    _builtOwner = {};
    _builtConnected = {};
}

JointDef Joint::CommonDef(BodyId owner, const Rigidbody* connected) const {
    const Transform& t = GetTransform();
    JointDef def;
    def.body = owner;
    def.ownerPosition = t.Position();
    def.ownerRotation = t.Rotation();
    // The def carries no scale, so it goes into the anchor: (0, 1, 0) at scale 2 becomes (0, 2,
    // 0). Without a connected body, the connected anchor is a world point and stays unscaled.
    def.anchor = _anchor * t.LossyScale();
    def.connectedBody = connected ? connected->Id() : BodyId{};
    def.autoConfigureConnectedAnchor = _autoConfigureConnectedAnchor;
    def.connectedAnchor = connected ? _connectedAnchor * connected->GetTransform().LossyScale() : _connectedAnchor;
    if (connected && owner && connected->Handle() == _restConnectedHandle) {
        def.useRestPose = true;
        def.restPosition = _restPosition;
        def.restRotation = _restRotation;
    }
    def.breakForce = Limit(_breakForce);
    def.breakTorque = Limit(_breakTorque);
    def.enableCollision = _enableCollision;
    def.enablePreprocessing = _enablePreprocessing;
    def.massScale = _massScale;
    def.connectedMassScale = _connectedMassScale;
    def.userData = PhysicsSystem::UserDataOf(*this);
    return def;
}

Rigidbody* Joint::OwnBody() {
    // Every body that enables or disables changes the generation, so a cached
    // pointer is never one to a body that has left.
    const uint64_t generation = _system ? _system->BodyGeneration() : ~uint64_t(0);
    // Without a system there is no generation to compare, so each call looks the body up afresh.
    if (generation != _ownBodyGeneration || !_system) {
        _ownBody = GetComponent<Rigidbody>();
        _ownBodyGeneration = generation;
    }
    return _ownBody;
}

void Joint::Sync(PhysicsWorld& world) {
    // A lost joint stays gone until a setting changes or the component is enabled again.
    if (_lost && !_dirty) return;
    Rigidbody* own = OwnBody();
    Rigidbody* connected = _connectedBody.Get();
    // This must come before the ids are compared: a destroyed connected body would otherwise read
    // as a joint to the world and be rebuilt that way. A dirty joint skips the test, since the
    // connection may have been cleared on purpose.
    if (!_dirty && _joint) {
        // A side that was there at the build and is now destroyed takes the joint with it.
        if ((_builtConnected && !connected) || (_builtOwner && !own)) {
            Release(world);
            _lost = true;
            return;
        }
    }
    const BodyId owner = own ? own->Id() : BodyId{};
    const BodyId connectedId = connected ? connected->Id() : BodyId{};
    if (connected && !connectedId) {
        // The connected body is out of the world (inactive): wait for it.
        if (_joint) Release(world);
        return;
    }
    const bool rebuild = _dirty || owner != _builtOwner || connectedId != _builtConnected ||
                         (_joint && !world.JointExists(_joint));
    if (rebuild) {
        const JointDef common = CommonDef(owner, connected);
        // An update in place is tried first, given the same owner and a joint that still exists;
        // if it is refused, the joint is destroyed and made anew.
        if (!(_joint && owner == _builtOwner && world.JointExists(_joint) && UpdateInWorld(world, _joint, common))) {
            if (_joint) world.DestroyJoint(_joint);
            _joint = CreateInWorld(world, common);
        }
        _builtOwner = owner;
        _builtConnected = connectedId;
        _dirty = false;
        _lost = false;
        _syncedChange = GetTransform().ChangeCount();
        // The anchor the world worked out is written back in the connected body's local space.
        // Assigning the field directly avoids SetConnectedAnchor, which would mark the joint dirty
        // and rebuild it on every Sync.
        if (_joint && _autoConfigureConnectedAnchor) {
            const Vector3 point = world.GetJointConnectedAnchorWorld(_joint);
            _connectedAnchor = connected ? connected->GetTransform().InverseTransformPoint(point) : point;
        }
        return;
    }
    // With no body of its own, the joint's owner side follows the transform.
    if (!owner && _joint && GetTransform().ChangeCount() != _syncedChange) {
        const Transform& t = GetTransform();
        world.SetJointOwnerPose(_joint, t.Position(), t.Rotation());
        _syncedChange = t.ChangeCount();
    }
}

void Joint::SetConnectedBody(Rigidbody* body) {
    // A refused body leaves the earlier connection in place.
    if (body && &body->GetGameObject() == &GetGameObject()) {
        Log::Error("Joint on \"{}\": a joint cannot connect its object's own body", GetGameObject().Name());
        return;
    }
    _connectedBody = body;
    _restConnectedHandle = {};  // the pose at the next build becomes the rest pose
    SettingsChanged();
}

void Joint::SetAnchor(const Vector3& anchor) {
    _anchor = anchor;
    SettingsChanged();
}

void Joint::SetConnectedAnchor(const Vector3& anchor) {
    _connectedAnchor = anchor;
    SettingsChanged();
}

void Joint::SetAutoConfigureConnectedAnchor(bool on) {
    _autoConfigureConnectedAnchor = on;
    SettingsChanged();
}

// Values from kUnbreakable upwards reach the world as infinity.
void Joint::SetBreakForce(float newtons) {
    _breakForce = newtons;
    SettingsChanged();
}

void Joint::SetBreakTorque(float newtonMetres) {
    _breakTorque = newtonMetres;
    SettingsChanged();
}

void Joint::SetEnableCollision(bool on) {
    _enableCollision = on;
    SettingsChanged();
}

void Joint::SetEnablePreprocessing(bool on) {
    _enablePreprocessing = on;
    SettingsChanged();
}

void Joint::SetMassScale(float scale) {
    _massScale = scale;
    SettingsChanged();
}

void Joint::SetConnectedMassScale(float scale) {
    _connectedMassScale = scale;
    SettingsChanged();
}

Vector3 Joint::AnchorWorld() const { return GetTransform().TransformPoint(_anchor); }

Vector3 Joint::ConnectedAnchorWorld() const {
    const Rigidbody* connected = _connectedBody.Get();
    return connected ? connected->GetTransform().TransformPoint(_connectedAnchor) : _connectedAnchor;
}

}  // namespace Engine
