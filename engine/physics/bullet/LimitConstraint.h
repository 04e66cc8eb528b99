#pragma once
// A 6-DOF joint of locked and limited axes on Bullet's classic constraint,
// which solves a row only for an axis that is locked or past its limit (the
// spring variant solves two per limited axis on every step). Euler order XYZ:
// the y range is the middle axis and must stay within +-90 degrees.

#include <BulletDynamics/ConstraintSolver/btGeneric6DofConstraint.h>

namespace Engine::BulletPhysics {

class LimitConstraint final : public btGeneric6DofConstraint {
public:
    // Frames are in each body's Bullet frame; linear axes are measured in frame A.
    LimitConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameInA, const btTransform& frameInB);

    void getInfo1(btConstraintInfo1* info) override;
};

}  // namespace Engine::BulletPhysics
