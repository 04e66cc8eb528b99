/*
 * Describes a joint whose six axes are set one by one, three linear and three angular, and keeps
 * that description as component fields. DeclareFields lists every setting under a name, in the
 * order the fields are declared, and each setter goes through the inherited Change instead of
 * assigning the field itself. The two axis vectors define the frame in which the motions, limits
 * and drives are meant. CreateInWorld is the step that turns the settings into a joint in a
 * physics world. Several settings are only kept and read back, and their accessors are marked as
 * stored.
 */
#pragma once
// ConfigurableJoint: a joint frame from its axis and secondary axis; each
// linear and angular axis locked, limited or free. Angular x is limited
// between a low and a high limit, y and z symmetrically; the angular drives
// (position spring and damper) pull toward the rest pose. Angles in degrees.

#include "engine/core/StoredEnum.h"
#include "engine/physics/Joint.h"
#include "engine/physics/JointLimits.h"

namespace Engine {

// How the angular drives act (stored; the simulation drives x and yz).
enum class RotationDriveMode : int32_t { XYAndZ = 0,
                                         // The underlying type and both numbers are written out,
                                         // so reordering the names cannot change the value that
                                         // stands for a mode.
                                         Slerp = 1 };
// The macro repeats the enumerators by name, so this list has to change together with the enum.
TANGLET_STORED_ENUM(RotationDriveMode, XYAndZ, Slerp)

class ConfigurableJoint : public Joint {
    TANGLET_COMPONENT(ConfigurableJoint)
public:
    // Self is the type whose list is being filled; the same list goes up to Joint first, so the
    // shared joint fields come before the ones named here.
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Joint::DeclareFields(f);
        // Both vectors carry the NotZero check because a zero vector gives no direction from which
        // a joint frame could be built.
        f("axis", &ConfigurableJoint::_axis, Engine::FieldCheck::NotZero());
        f("secondaryAxis", &ConfigurableJoint::_secondaryAxis, Engine::FieldCheck::NotZero());
        // The motions come first because they decide which limits matter: a limit below has a
        // meaning only for an axis whose motion is limited.
        f("xMotion", &ConfigurableJoint::_xMotion);
        f("yMotion", &ConfigurableJoint::_yMotion);
        f("zMotion", &ConfigurableJoint::_zMotion);
        f("angularXMotion", &ConfigurableJoint::_angularXMotion);
        f("angularYMotion", &ConfigurableJoint::_angularYMotion);
        f("angularZMotion", &ConfigurableJoint::_angularZMotion);
        f("linearLimitSpring", &ConfigurableJoint::_linearLimitSpring);
        f("linearLimit", &ConfigurableJoint::_linearLimit);
        f("angularXLimitSpring", &ConfigurableJoint::_angularXLimitSpring);
        f("lowAngularXLimit", &ConfigurableJoint::_lowAngularXLimit);
        f("highAngularXLimit", &ConfigurableJoint::_highAngularXLimit);
        f("angularYZLimitSpring", &ConfigurableJoint::_angularYZLimitSpring);
        f("angularYLimit", &ConfigurableJoint::_angularYLimit);
        f("angularZLimit", &ConfigurableJoint::_angularZLimit);
        f("targetPosition", &ConfigurableJoint::_targetPosition);
        f("targetVelocity", &ConfigurableJoint::_targetVelocity);
        f("xDrive", &ConfigurableJoint::_xDrive);
        f("yDrive", &ConfigurableJoint::_yDrive);
        f("zDrive", &ConfigurableJoint::_zDrive);
        f("targetRotation", &ConfigurableJoint::_targetRotation);
        f("targetAngularVelocity", &ConfigurableJoint::_targetAngularVelocity);
        f("rotationDriveMode", &ConfigurableJoint::_rotationDriveMode);
        f("angularXDrive", &ConfigurableJoint::_angularXDrive);
        f("angularYZDrive", &ConfigurableJoint::_angularYZDrive);
        f("slerpDrive", &ConfigurableJoint::_slerpDrive);
        f("projectionMode", &ConfigurableJoint::_projectionMode);
        f("projectionDistance", &ConfigurableJoint::_projectionDistance);
        f("projectionAngle", &ConfigurableJoint::_projectionAngle);
        f("configuredInWorldSpace", &ConfigurableJoint::_configuredInWorldSpace);
        f("swapBodies", &ConfigurableJoint::_swapBodies);
    }

    // Joint x, in the object's local space.
    const Vector3& Axis() const { return _axis; }
    void SetAxis(const Vector3& value) { Change(_axis, value); }
    // Joint y (made orthogonal to x); z = x cross y.
    const Vector3& SecondaryAxis() const { return _secondaryAxis; }
    // Only the part at right angles to the axis counts. With axis (1, 0, 0) and secondary axis (1,
    // 1, 0), removing the part along x leaves (0, 1, 0) as joint y, and joint z is then (0, 0, 1).
    // A vector parallel to the axis is not zero, yet it has no such part and so does not determine
    // joint y.
    void SetSecondaryAxis(const Vector3& value) { Change(_secondaryAxis, value); }
    JointMotion XMotion() const { return _xMotion; }
    // The motion is set per axis, so one direction can slide while the other two stay locked.
    void SetXMotion(JointMotion value) { Change(_xMotion, value); }
    JointMotion YMotion() const { return _yMotion; }
    void SetYMotion(JointMotion value) { Change(_yMotion, value); }
    JointMotion ZMotion() const { return _zMotion; }
    void SetZMotion(JointMotion value) { Change(_zMotion, value); }
    JointMotion AngularXMotion() const { return _angularXMotion; }
    // Angular x is a turn about the joint's own axis; angular y and z tilt that axis, about joint
    // y and joint z.
    void SetAngularXMotion(JointMotion value) { Change(_angularXMotion, value); }
    JointMotion AngularYMotion() const { return _angularYMotion; }
    void SetAngularYMotion(JointMotion value) { Change(_angularYMotion, value); }
    JointMotion AngularZMotion() const { return _angularZMotion; }
    void SetAngularZMotion(JointMotion value) { Change(_angularZMotion, value); }
    // Stored.
    const SoftJointLimitSpring& LinearLimitSpring() const { return _linearLimitSpring; }
    void SetLinearLimitSpring(const SoftJointLimitSpring& value) { Change(_linearLimitSpring, value); }
    // m, for every limited linear axis.
    const SoftJointLimit& LinearLimit() const { return _linearLimit; }
    // One value serves all three linear axes: with x and y limited and a limit of 0.1, both get
    // 0.1 m, and there is no way to give them different distances here.
    void SetLinearLimit(const SoftJointLimit& value) { Change(_linearLimit, value); }
    // Stored.
    const SoftJointLimitSpring& AngularXLimitSpring() const { return _angularXLimitSpring; }
    void SetAngularXLimitSpring(const SoftJointLimitSpring& value) { Change(_angularXLimitSpring, value); }
    // Degrees.
    const SoftJointLimit& LowAngularXLimit() const { return _lowAngularXLimit; }
    void SetLowAngularXLimit(const SoftJointLimit& value) { Change(_lowAngularXLimit, value); }
    const SoftJointLimit& HighAngularXLimit() const { return _highAngularXLimit; }
    // Low and high are separate settings, so the range about x may be lopsided: -20 and 70 degrees
    // allow 90 degrees in all. Keep low at or below high, or the range is empty.
    void SetHighAngularXLimit(const SoftJointLimit& value) { Change(_highAngularXLimit, value); }
    // Stored.
    const SoftJointLimitSpring& AngularYZLimitSpring() const { return _angularYZLimitSpring; }
    void SetAngularYZLimitSpring(const SoftJointLimitSpring& value) { Change(_angularYZLimitSpring, value); }
    // Degrees, symmetric.
    const SoftJointLimit& AngularYLimit() const { return _angularYLimit; }
    // A single angle covers both directions: 40 means from -40 to 40 degrees about joint y. Joint
    // z has its own value, so the two tilts may differ.
    void SetAngularYLimit(const SoftJointLimit& value) { Change(_angularYLimit, value); }
    const SoftJointLimit& AngularZLimit() const { return _angularZLimit; }
    void SetAngularZLimit(const SoftJointLimit& value) { Change(_angularZLimit, value); }
    // Linear drive targets and drives: stored.
    const Vector3& TargetPosition() const { return _targetPosition; }
    void SetTargetPosition(const Vector3& value) { Change(_targetPosition, value); }
    const Vector3& TargetVelocity() const { return _targetVelocity; }
    void SetTargetVelocity(const Vector3& value) { Change(_targetVelocity, value); }
    const JointDrive& XDrive() const { return _xDrive; }
    // Unlike the linear limit, which the three axes share, each linear axis has a drive of its
    // own.
    void SetXDrive(const JointDrive& value) { Change(_xDrive, value); }
    const JointDrive& YDrive() const { return _yDrive; }
    void SetYDrive(const JointDrive& value) { Change(_yDrive, value); }
    const JointDrive& ZDrive() const { return _zDrive; }
    void SetZDrive(const JointDrive& value) { Change(_zDrive, value); }
    // Stored; the angular drives pull toward the rest pose.
    const Quaternion& TargetRotation() const { return _targetRotation; }
    void SetTargetRotation(const Quaternion& value) { Change(_targetRotation, value); }
    // Stored.
    const Vector3& TargetAngularVelocity() const { return _targetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3& value) { Change(_targetAngularVelocity, value); }
    // Stored; the simulation drives x and yz.
    RotationDriveMode GetRotationDriveMode() const { return _rotationDriveMode; }
    void SetRotationDriveMode(RotationDriveMode value) { Change(_rotationDriveMode, value); }
    const JointDrive& AngularXDrive() const { return _angularXDrive; }
    void SetAngularXDrive(const JointDrive& value) { Change(_angularXDrive, value); }
    const JointDrive& AngularYZDrive() const { return _angularYZDrive; }
    // Joint y and z share this one drive, although their limits are separate; only the turn about
    // joint x can be given a different spring and damper.
    void SetAngularYZDrive(const JointDrive& value) { Change(_angularYZDrive, value); }
    // Stored.
    const JointDrive& SlerpDrive() const { return _slerpDrive; }
    void SetSlerpDrive(const JointDrive& value) { Change(_slerpDrive, value); }
    // Projection (PhysicsWorld.h); distance m, angle degrees.
    JointProjectionMode ProjectionMode() const { return _projectionMode; }
    // This joint selects projection by a mode, where CharacterJoint has a plain on/off flag; the
    // distance and angle have the same units and defaults in both.
    void SetProjectionMode(JointProjectionMode value) { Change(_projectionMode, value); }
    float ProjectionDistance() const { return _projectionDistance; }
    void SetProjectionDistance(float value) { Change(_projectionDistance, value); }
    float ProjectionAngle() const { return _projectionAngle; }
    void SetProjectionAngle(float value) { Change(_projectionAngle, value); }
    // Stored.
    bool ConfiguredInWorldSpace() const { return _configuredInWorldSpace; }
    void SetConfiguredInWorldSpace(bool value) { Change(_configuredInWorldSpace, value); }
    // Stored.
    bool SwapBodies() const { return _swapBodies; }
    void SetSwapBodies(bool value) { Change(_swapBodies, value); }

protected:
    // Receives the settings shared by joint kinds in common and returns the id of the joint made
    // in world. It is protected, so outside code changes a joint through the setters and does not
    // call this directly.
    JointId CreateInWorld(PhysicsWorld& world, const JointDef& common) override;

private:
    Vector3 _axis{1.0f, 0.0f, 0.0f};
    Vector3 _secondaryAxis{0.0f, 1.0f, 0.0f};
    // All six motions start free, so a newly added joint has no locked or limited axis. Whoever
    // sets it up must choose the motions as well as the limits, since a limit alone does not make
    // its axis limited.
    JointMotion _xMotion = JointMotion::Free;
    JointMotion _yMotion = JointMotion::Free;
    JointMotion _zMotion = JointMotion::Free;
    JointMotion _angularXMotion = JointMotion::Free;
    JointMotion _angularYMotion = JointMotion::Free;
    JointMotion _angularZMotion = JointMotion::Free;
    SoftJointLimitSpring _linearLimitSpring;
    SoftJointLimit _linearLimit;
    SoftJointLimitSpring _angularXLimitSpring;
    SoftJointLimit _lowAngularXLimit;
    SoftJointLimit _highAngularXLimit;
    SoftJointLimitSpring _angularYZLimitSpring;
    SoftJointLimit _angularYLimit;
    SoftJointLimit _angularZLimit;
    Vector3 _targetPosition{0.0f};
    Vector3 _targetVelocity{0.0f};
    JointDrive _xDrive;
    JointDrive _yDrive;
    JointDrive _zDrive;
    // The identity rotation, with the scalar part first, as in the default pose of BodyDef.
    Quaternion _targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 _targetAngularVelocity{0.0f};
    RotationDriveMode _rotationDriveMode = RotationDriveMode::XYAndZ;
    JointDrive _angularXDrive;
    JointDrive _angularYZDrive;
    JointDrive _slerpDrive;
    // Projection starts switched off, although the distance and angle below already hold values
    // for when a mode is chosen.
    JointProjectionMode _projectionMode = JointProjectionMode::None;
    float _projectionDistance = 0.1f;
    // The largest angle by which two orientations can differ.
    float _projectionAngle = 180.0f;
    bool _configuredInWorldSpace = false;
    bool _swapBodies = false;
};

}  // namespace Engine
