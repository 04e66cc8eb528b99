#pragma once
// A distance spring that only acts outside [minDistance, maxDistance]: one
// unilateral row along the line between the pivots, solved as an implicit
// (backward-Euler) spring-damper so stiff ropes stay stable at large steps.

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

namespace Engine::BulletPhysics {

class RopeConstraint : public btTypedConstraint {
public:
    // Pivots are in each body's Bullet frame (for the fixed body: world).
    RopeConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB);

    void SetPivotA(const btVector3& pivot) { _pivotA = pivot; }
    void SetPivotB(const btVector3& pivot) { _pivotB = pivot; }
    const btVector3& PivotA() const { return _pivotA; }
    const btVector3& PivotB() const { return _pivotB; }
    // spring N/m, damper N*s/m, distances m.
    void SetSpring(btScalar spring, btScalar damper, btScalar minDistance, btScalar maxDistance);

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int num, btScalar value, int axis) override;
    btScalar getParam(int num, int axis) const override;

private:
    // Distance between the world pivots; sets the unit line from A to B.
    btScalar Measure(btVector3& pivotWorldA, btVector3& pivotWorldB, btVector3& line) const;

    btVector3 _pivotA;
    btVector3 _pivotB;
    btScalar _spring = 0;
    btScalar _damper = 0;
    btScalar _minDistance = 0;
    btScalar _maxDistance = 0;
};

}  // namespace Engine::BulletPhysics
