/*
 * Holds the settings of a twist-and-swing joint as component fields and hands them to the physics
 * world. DeclareFields lists every setting under a name, two of them with a check, and each setter
 * goes through the inherited Change instead of assigning the field itself. CreateInWorld copies
 * the axes, the four limit angles and the projection settings into a definition. The two limit
 * springs can be set and read back but do not enter that definition.
 */
#pragma once
// CharacterJoint: a twist-and-swing joint. The owner twists about its axis
// between the low and high twist limits and swings about the swing axis
// (swing 1) and the third axis (swing 2). Angles in degrees.

#include "engine/physics/Joint.h"
#include "engine/physics/JointLimits.h"

namespace Engine {

class CharacterJoint : public Joint {
    TANGLET_COMPONENT(CharacterJoint)
public:
    // Self is the type whose list is being filled, so a derived class can hand its own list up to
    // its base, as is done here with Joint.
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Joint::DeclareFields(f);
        // A zero vector has no direction to turn about, so both axes carry the NotZero check.
        f("axis", &CharacterJoint::_axis, Engine::FieldCheck::NotZero());
        f("swingAxis", &CharacterJoint::_swingAxis, Engine::FieldCheck::NotZero());
        f("twistLimitSpring", &CharacterJoint::_twistLimitSpring);
        f("lowTwistLimit", &CharacterJoint::_lowTwistLimit);
        f("highTwistLimit", &CharacterJoint::_highTwistLimit);
        f("swingLimitSpring", &CharacterJoint::_swingLimitSpring);
        f("swing1Limit", &CharacterJoint::_swing1Limit);
        f("swing2Limit", &CharacterJoint::_swing2Limit);
        f("enableProjection", &CharacterJoint::_enableProjection);
        f("projectionDistance", &CharacterJoint::_projectionDistance);
        f("projectionAngle", &CharacterJoint::_projectionAngle);
    }

    // Twist axis, in the object's local space.
    const Vector3& Axis() const { return _axis; }
    void SetAxis(const Vector3& value) { Change(_axis, value); }
    // Swing 1 turns about it; swing 2 about axis x swingAxis.
    const Vector3& SwingAxis() const { return _swingAxis; }
    void SetSwingAxis(const Vector3& value) { Change(_swingAxis, value); }
    // Stored.
    const SoftJointLimitSpring& TwistLimitSpring() const { return _twistLimitSpring; }
    void SetTwistLimitSpring(const SoftJointLimitSpring& value) { Change(_twistLimitSpring, value); }
    // Degrees.
    const SoftJointLimit& LowTwistLimit() const { return _lowTwistLimit; }
    void SetLowTwistLimit(const SoftJointLimit& value) { Change(_lowTwistLimit, value); }
    const SoftJointLimit& HighTwistLimit() const { return _highTwistLimit; }
    void SetHighTwistLimit(const SoftJointLimit& value) { Change(_highTwistLimit, value); }
    // Stored.
    const SoftJointLimitSpring& SwingLimitSpring() const { return _swingLimitSpring; }
    void SetSwingLimitSpring(const SoftJointLimitSpring& value) { Change(_swingLimitSpring, value); }
    // Degrees, symmetric.
    const SoftJointLimit& Swing1Limit() const { return _swing1Limit; }
    void SetSwing1Limit(const SoftJointLimit& value) { Change(_swing1Limit, value); }
    const SoftJointLimit& Swing2Limit() const { return _swing2Limit; }
    void SetSwing2Limit(const SoftJointLimit& value) { Change(_swing2Limit, value); }
    // Projection (PhysicsWorld.h) in position and rotation; distance m, angle degrees.
    bool EnableProjection() const { return _enableProjection; }
    void SetEnableProjection(bool value) { Change(_enableProjection, value); }
    float ProjectionDistance() const { return _projectionDistance; }
    void SetProjectionDistance(float value) { Change(_projectionDistance, value); }
    float ProjectionAngle() const { return _projectionAngle; }
    void SetProjectionAngle(float value) { Change(_projectionAngle, value); }

protected:
    // Takes the settings shared by joint kinds in common, adds this kind's own and returns the id
    // the world gives the new joint.
    JointId CreateInWorld(PhysicsWorld& world, const JointDef& common) override;

private:
    Vector3 _axis{1.0f, 0.0f, 0.0f};
    // With these defaults swing 1 turns about local y and swing 2 about x cross y, which is local
    // z.
    Vector3 _swingAxis{0.0f, 1.0f, 0.0f};
    SoftJointLimitSpring _twistLimitSpring;
    SoftJointLimit _lowTwistLimit{-20.0f};
    // The twist limits need not be symmetric: the defaults allow -20 to 70 degrees, a range of 90,
    // while each swing limit of 40 allows -40 to 40.
    SoftJointLimit _highTwistLimit{70.0f};
    SoftJointLimitSpring _swingLimitSpring;
    SoftJointLimit _swing1Limit{40.0f};
    SoftJointLimit _swing2Limit{40.0f};
    bool _enableProjection = false;
    float _projectionDistance = 0.1f;
    // Two orientations never differ by more than 180 degrees, so this default is the largest
    // meaningful angle.
    float _projectionAngle = 180.0f;
};

}  // namespace Engine
