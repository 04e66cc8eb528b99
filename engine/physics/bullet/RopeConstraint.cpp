#include "engine/physics/bullet/RopeConstraint.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace Engine::BulletPhysics {

namespace {
// Below this separation (m) the line direction is undefined; the row is skipped.
constexpr btScalar MinimumLine = btScalar(1e-6);
// Speed cap (m/s) on closing a large stretch, such as an anchor jumping away:
// well below the world's watchdog speed, so the body follows instead of being
// put back on every step.
constexpr btScalar MaxCorrectionSpeed = btScalar(20);
}

RopeConstraint::RopeConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB)
    : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b), _pivotA(pivotA), _pivotB(pivotB) {}

void RopeConstraint::SetSpring(btScalar spring, btScalar damper, btScalar minDistance, btScalar maxDistance) {
    _spring = btMax(btScalar(0), spring);
    _damper = btMax(btScalar(0), damper);
    _minDistance = btMax(btScalar(0), minDistance);
    _maxDistance = btMax(_minDistance, maxDistance);
}

btScalar RopeConstraint::Measure(btVector3& pivotWorldA, btVector3& pivotWorldB, btVector3& line) const {
    pivotWorldA = m_rbA.getCenterOfMassTransform() * _pivotA;
    pivotWorldB = m_rbB.getCenterOfMassTransform() * _pivotB;
    btVector3 delta = pivotWorldB - pivotWorldA;
    btScalar distance = delta.length();
    line = distance > MinimumLine ? delta / distance : btVector3(0, 0, 0);
    return distance;
}

void RopeConstraint::getInfo1(btConstraintInfo1* info) {
    info->m_numConstraintRows = 0;
    info->nub = 0;
    if (_spring <= 0 && _damper <= 0) return;
    btVector3 pa, pb, line;
    btScalar distance = Measure(pa, pb, line);
    if (distance <= MinimumLine) return;
    if (distance > _maxDistance || distance < _minDistance) info->m_numConstraintRows = 1;
}

void RopeConstraint::getInfo2(btConstraintInfo2* info) {
    btVector3 pa, pb, n;
    btScalar distance = Measure(pa, pb, n);
    const bool pulling = distance > _maxDistance;
    const btScalar excess = pulling ? distance - _maxDistance : distance - _minDistance;  // m; < 0 when pushing

    // Positive impulse moves A toward B and B toward A (shortens the line).
    btVector3 ra = pa - m_rbA.getCenterOfMassPosition();
    btVector3 rb = pb - m_rbB.getCenterOfMassPosition();
    btVector3 raxn = ra.cross(n);
    btVector3 rbxn = rb.cross(n);
    info->m_J1linearAxis[0] = n.x();
    info->m_J1linearAxis[1] = n.y();
    info->m_J1linearAxis[2] = n.z();
    info->m_J1angularAxis[0] = raxn.x();
    info->m_J1angularAxis[1] = raxn.y();
    info->m_J1angularAxis[2] = raxn.z();
    info->m_J2linearAxis[0] = -n.x();
    info->m_J2linearAxis[1] = -n.y();
    info->m_J2linearAxis[2] = -n.z();
    info->m_J2angularAxis[0] = -rbxn.x();
    info->m_J2angularAxis[1] = -rbxn.y();
    info->m_J2angularAxis[2] = -rbxn.z();

    // Effective inverse mass along the line.
    btScalar k = m_rbA.getInvMass() + m_rbB.getInvMass() + raxn.dot(m_rbA.getInvInertiaTensorWorld() * raxn) +
                 rbxn.dot(m_rbB.getInvInertiaTensorWorld() * rbxn);
    const btScalar h = btScalar(1) / info->fps;
    // Backward Euler of f = spring * e + damper * v: the solver's target velocity
    // along the row becomes (1 - a) * v + a * spring * e / (h * spring + damper).
    const btScalar x = k * (h * h * _spring + h * _damper);
    const btScalar a = x / (btScalar(1) + x);
    const btScalar stiffness = h * _spring + _damper;
    const btScalar correction = stiffness > 0 ? a * _spring * excess / stiffness : btScalar(0);
    info->m_constraintError[0] = btClamped(correction, -MaxCorrectionSpeed, MaxCorrectionSpeed);
    info->m_damping = a;
    info->cfm[0] = 0;
    if (pulling) {
        info->m_lowerLimit[0] = 0;
        info->m_upperLimit[0] = SIMD_INFINITY;
    } else {
        info->m_lowerLimit[0] = -SIMD_INFINITY;
        info->m_upperLimit[0] = 0;
    }
}

void RopeConstraint::setParam(int, btScalar, int) {}

btScalar RopeConstraint::getParam(int, int) const { return 0; }

}  // namespace Engine::BulletPhysics
