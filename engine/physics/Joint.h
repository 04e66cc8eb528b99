#pragma once
// Joint: the base of the spring, fixed, configurable and character joints.
// A joint ties its object (its Rigidbody, or, when it has none, a fixed world
// frame at its transform that follows the transform) to `connectedBody`, or
// to the world when that is none. Anchors are in the scaled local space of
// their side (the connected anchor is a world point without a connected body).
//
// The server joint is built at the next physics sync, after every body of a
// freshly made hierarchy exists and code has placed them; changing a setting
// rebuilds it there. Its rest pose, from which limits and drives measure, is
// the relative pose of the two bodies when the joint first became active (a
// template's pose, so that a level may start its puppet in any pose), or the
// present one when no connected body was there then or it was changed since. A joint
// whose body or connected body is destroyed goes with it; one whose connected
// body is merely inactive waits for it. A joint that breaks is destroyed.

#include "engine/core/Ref.h"
#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/physics/JointDefs.h"
#include "engine/physics/Rigidbody.h"

#include <limits>

namespace Engine {

class PhysicsSystem;
class PhysicsWorld;

class Joint : public Component {
public:
    // The largest float: no limit (kept finite so that it survives JSON).
    static constexpr float kUnbreakable = std::numeric_limits<float>::max();

    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("connectedBody", &Joint::_connectedBody);
        f("anchor", &Joint::_anchor);
        f("connectedAnchor", &Joint::_connectedAnchor);
        f("autoConfigureConnectedAnchor", &Joint::_autoConfigureConnectedAnchor);
        f("breakForce", &Joint::_breakForce);
        f("breakTorque", &Joint::_breakTorque);
        f("enableCollision", &Joint::_enableCollision);
        f("enablePreprocessing", &Joint::_enablePreprocessing);
        f("massScale", &Joint::_massScale);
        f("connectedMassScale", &Joint::_connectedMassScale);
    }

    Rigidbody* ConnectedBody() const { return _connectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    const Vector3& Anchor() const { return _anchor; }
    void SetAnchor(const Vector3& anchor);
    // With automatic configuration on, this reads the value the last build derived.
    const Vector3& ConnectedAnchor() const { return _connectedAnchor; }
    void SetConnectedAnchor(const Vector3& anchor);
    bool AutoConfigureConnectedAnchor() const { return _autoConfigureConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool on);
    float BreakForce() const { return _breakForce; }  // N
    void SetBreakForce(float newtons);
    float BreakTorque() const { return _breakTorque; }  // N*m
    void SetBreakTorque(float newtonMetres);
    bool EnableCollision() const { return _enableCollision; }
    void SetEnableCollision(bool on);
    bool EnablePreprocessing() const { return _enablePreprocessing; }
    void SetEnablePreprocessing(bool on);
    float MassScale() const { return _massScale; }
    void SetMassScale(float scale);
    float ConnectedMassScale() const { return _connectedMassScale; }
    void SetConnectedMassScale(float scale);

    // World positions of the two anchors, m.
    Vector3 AnchorWorld() const;
    Vector3 ConnectedAnchorWorld() const;

    // The server joint while one is built.
    JointId Id() const { return _joint; }

protected:
    Joint() = default;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // A kind-specific setting changed: rebuild at the next sync.
    void SettingsChanged();
    // Stores a setting; the joint is rebuilt before the next step.
    template <class T>
    void Change(T& setting, const T& value) {
        setting = value;
        SettingsChanged();
    }
    // Creates the server joint of this kind from the shared part.
    virtual JointId CreateInWorld(PhysicsWorld& world, const JointDef& common) = 0;
    // Applies changed settings to an existing server joint; false to rebuild instead.
    virtual bool UpdateInWorld(PhysicsWorld& /*world*/, JointId /*id*/, const JointDef& /*common*/) { return false; }

private:
    friend class PhysicsSystem;
    void Sync(PhysicsWorld& world);
    void Release(PhysicsWorld& world);
    JointDef CommonDef(BodyId owner, const Rigidbody* connected) const;
    // The object's own body, looked up again only after bodies came or went.
    Rigidbody* OwnBody();

    Ref<Rigidbody> _connectedBody;
    Vector3 _anchor{0.0f};
    Vector3 _connectedAnchor{0.0f};
    bool _autoConfigureConnectedAnchor = true;
    float _breakForce = kUnbreakable;
    float _breakTorque = kUnbreakable;
    bool _enableCollision = false;
    bool _enablePreprocessing = true;
    float _massScale = 1.0f;
    float _connectedMassScale = 1.0f;

    PhysicsSystem* _system = nullptr;
    JointId _joint;
    BodyId _builtOwner;
    BodyId _builtConnected;
    bool _dirty = true;
    bool _lost = false;          // a side was destroyed: nothing until a setting changes
    uint64_t _syncedChange = 0;  // transform change count a body-less anchor has seen
    // The owner's pose in the connected body's frame when first active.
    ObjectHandle _restConnectedHandle;
    Vector3 _restPosition{0.0f};
    Quaternion _restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Rigidbody* _ownBody = nullptr;
    uint64_t _ownBodyGeneration = ~uint64_t(0);
};

}  // namespace Engine
