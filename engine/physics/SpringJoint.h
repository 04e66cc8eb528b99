#pragma once
// SpringJoint: a rope-like spring. It pulls only while the anchors are farther
// apart than maxDistance (spring x excess + damper x separation speed) and
// pushes only while closer than minDistance. With no connected body, or with
// spring and damper both 0, it lets go of the body entirely (a cut rope).

#include "engine/physics/Joint.h"

namespace Engine {

class SpringJoint : public Joint {
    TANGLET_COMPONENT(SpringJoint)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Joint::DeclareFields(f);
        f("spring", &SpringJoint::_spring, Engine::FieldCheck::NotNegative());
        f("damper", &SpringJoint::_damper, Engine::FieldCheck::NotNegative());
        f("minDistance", &SpringJoint::_minDistance, Engine::FieldCheck::NotNegative());
        f("maxDistance", &SpringJoint::_maxDistance, Engine::FieldCheck::NotNegative());
        f("tolerance", &SpringJoint::_tolerance, Engine::FieldCheck::NotNegative());
    }

    float Spring() const { return _spring; }  // N/m
    void SetSpring(float spring);
    float Damper() const { return _damper; }  // N*s/m
    void SetDamper(float damper);
    float MinDistance() const { return _minDistance; }  // m
    void SetMinDistance(float distance);
    float MaxDistance() const { return _maxDistance; }  // m
    void SetMaxDistance(float distance);
    float Tolerance() const { return _tolerance; }  // m, stored
    void SetTolerance(float tolerance);

protected:
    JointId CreateInWorld(PhysicsWorld& world, const JointDef& common) override;
    bool UpdateInWorld(PhysicsWorld& world, JointId id, const JointDef& common) override;

private:
    SpringJointDef Def(const JointDef& common) const;

    float _spring = 10.0f;
    float _damper = 0.2f;
    float _minDistance = 0.0f;
    float _maxDistance = 0.0f;
    float _tolerance = 0.025f;
};

}  // namespace Engine
