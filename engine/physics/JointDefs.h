#pragma once
// Definitions of the four joint kinds.
//
// A joint sits on an owner: its body, or, when `body` is none, a fixed world
// point/frame at `ownerPosition`/`ownerRotation` that SetJointOwnerPose may move
// every step. It ties the owner to `connectedBody`, or to the world when that is
// none. Anchors and axes are in the unscaled local frame of their side (the
// component layer multiplies by the object's scale); angles are degrees.
//
// Joint angles measure the owner's rotation relative to the connected side,
// about the joint frame's axes, positive in the engine's sense (clockwise when
// looking along the axis).

#include "engine/physics/PhysicsTypes.h"

#include <limits>

namespace Engine {

inline constexpr float PhysicsInfinity = std::numeric_limits<float>::infinity();

template <class Self> class FieldList;

struct JointDef {
    BodyId body;                  // owner; none: world frame at owner pose
    Vector3 ownerPosition{0.0f};  // used while body is none
    Quaternion ownerRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 anchor{0.0f};  // owner local, m
    BodyId connectedBody;  // none: the world
    // When set, the connected anchor is taken from the anchor's present world
    // position at creation; else `connectedAnchor` (connected body local, or
    // world when connectedBody is none).
    bool autoConfigureConnectedAnchor = true;
    Vector3 connectedAnchor{0.0f};
    // When set (and there is a connected body), the rest pose is the owner's
    // pose `restPosition`/`restRotation` in the connected body's frame instead
    // of their present relative pose; limits and drives measure from it.
    bool useRestPose = false;
    Vector3 restPosition{0.0f};
    Quaternion restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float breakForce = PhysicsInfinity;   // N; the joint breaks past it
    float breakTorque = PhysicsInfinity;  // N*m; stored
    bool enableCollision = false;         // between the two jointed bodies
    bool enablePreprocessing = true;      // stored
    float massScale = 1.0f;               // stored
    float connectedMassScale = 1.0f;      // stored
    uint64_t userData = 0;
};

// A rope-like spring: pulls only while the anchors are farther apart than
// maxDistance (force = spring * excess + damper * separation speed), pushes
// only while closer than minDistance. With no connected body, or spring and
// damper both 0, it exerts nothing.
struct SpringJointDef : JointDef {
    SpringJointDef() { autoConfigureConnectedAnchor = false; }
    float spring = 10.0f;      // N/m
    float damper = 0.2f;       // N*s/m
    float minDistance = 0.0f;  // m
    float maxDistance = 0.0f;  // m
    float tolerance = 0.025f;  // m; stored
};

// Welds the owner to the connected side in their present relative pose. A
// weld always projects (PhysicsWorld.h), in position and rotation, past these.
struct FixedJointDef : JointDef {
    float projectionDistance = 0.002f;  // m
    float projectionAngle = 0.5f;       // degrees
};

struct JointDrive {
    float positionSpring = 0.0f;  // N*m/rad toward the target rotation
    float positionDamper = 0.0f;  // N*m*s/rad
    // Stored. The largest float rather than infinity, so that it survives JSON.
    float maximumForce = std::numeric_limits<float>::max();
    bool useAcceleration = false;  // stored

    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("positionSpring", &JointDrive::positionSpring);
        f("positionDamper", &JointDrive::positionDamper);
        f("maximumForce", &JointDrive::maximumForce);
        f("useAcceleration", &JointDrive::useAcceleration);
    }
};

struct ConfigurableJointDef : JointDef {
    Vector3 axis{1.0f, 0.0f, 0.0f};           // joint x, owner local
    Vector3 secondaryAxis{0.0f, 1.0f, 0.0f};  // joint y (made orthogonal to x); z = x cross y
    JointMotion xMotion = JointMotion::Free;
    JointMotion yMotion = JointMotion::Free;
    JointMotion zMotion = JointMotion::Free;
    float linearLimit = 0.0f;  // m, for Limited linear axes (symmetric)
    JointMotion angularXMotion = JointMotion::Free;
    JointMotion angularYMotion = JointMotion::Free;
    JointMotion angularZMotion = JointMotion::Free;
    float lowAngularXLimit = 0.0f;  // degrees
    float highAngularXLimit = 0.0f;
    float angularYLimit = 0.0f;  // degrees, symmetric
    float angularZLimit = 0.0f;
    JointDrive angularXDrive;
    JointDrive angularYZDrive;
    Quaternion targetRotation{1.0f, 0.0f, 0.0f, 0.0f};  // stored; drives aim at the rest pose
    // Projection (PhysicsWorld.h): PositionAndRotation projects where the
    // anchors are farther apart than projectionDistance (m) or the rotation is
    // past its limits by more than projectionAngle (degrees).
    JointProjectionMode projectionMode = JointProjectionMode::None;
    float projectionDistance = 0.1f;
    float projectionAngle = 180.0f;
};

struct CharacterJointDef : JointDef {
    Vector3 axis{1.0f, 0.0f, 0.0f};       // twist axis, owner local
    Vector3 swingAxis{0.0f, 1.0f, 0.0f};  // swing 1 turns about it; swing 2 about axis x swingAxis
    float lowTwistLimit = -20.0f;         // degrees
    float highTwistLimit = 70.0f;
    float swing1Limit = 40.0f;  // degrees, symmetric
    float swing2Limit = 40.0f;
    // Projection (PhysicsWorld.h) in position and rotation, as above.
    bool enableProjection = false;
    float projectionDistance = 0.1f;  // m
    float projectionAngle = 180.0f;   // degrees
};

}  // namespace Engine
