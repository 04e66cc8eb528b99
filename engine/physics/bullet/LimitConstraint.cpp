#include "engine/physics/bullet/LimitConstraint.h"

namespace Engine::BulletPhysics {

namespace {
// Within this angle of a limit (rad) the limit's row is already in the solve,
// letting the joint approach no faster than it would reach the limit.
constexpr btScalar LimitMargin = btScalar(0.05);
}  // namespace

LimitConstraint::LimitConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameInA,
                                 const btTransform& frameInB)
    : btGeneric6DofConstraint(a, b, frameInA, frameInB, true) {
    // The frame-offset Jacobians solve the angular rows first and let a hanging
    // head buzz at about 1 rad/s; the plain ones, linear rows first, settle it
    // within 2 s and keep fallen limbs closed.
    setUseFrameOffset(false);
}

void LimitConstraint::getInfo1(btConstraintInfo1* info) {
    btGeneric6DofConstraint::getInfo1(info);
    auto addRow = [info] {
        ++info->m_numConstraintRows;
        --info->nub;
    };
    // Bullet solves a locked axis or a limit only on steps where it is
    // violated. A body at rest against a limit sits exactly on it: every few
    // steps the row drops out, the body falls through for a step and the
    // correction kicks the whole puppet. A locked axis always keeps its row
    // (both bounds are open for a lock, so the side is immaterial); a limit
    // joins the solve once the joint comes within the margin of it, with the
    // (negative) distance left as its error, which allows the approach but
    // not the crossing.
    for (int i = 0; i < 3; ++i) {
        btTranslationalLimitMotor& linear = m_linearLimits;
        if (linear.m_lowerLimit[i] == linear.m_upperLimit[i] && linear.m_currentLimit[i] == 0) {
            linear.m_currentLimit[i] = 1;
            linear.m_currentLimitError[i] = linear.m_currentLinearDiff[i] - linear.m_upperLimit[i];
            addRow();
        }
        btRotationalLimitMotor& angular = m_angularLimits[i];
        if (angular.m_currentLimit != 0 || angular.m_loLimit > angular.m_hiLimit) continue;
        const btScalar angle = angular.m_currentPosition;
        if (angular.m_loLimit == angular.m_hiLimit) {
            angular.m_currentLimit = 1;
            angular.m_currentLimitError = angle - angular.m_hiLimit;
        } else if (angle > angular.m_hiLimit - LimitMargin) {
            angular.m_currentLimit = 2;
            angular.m_currentLimitError = angle - angular.m_hiLimit;
        } else if (angle < angular.m_loLimit + LimitMargin) {
            angular.m_currentLimit = 1;
            angular.m_currentLimitError = angle - angular.m_loLimit;
        } else {
            continue;
        }
        addRow();
    }
}

}  // namespace Engine::BulletPhysics
