#include "engine/physics/bullet/LimitConstraint.h"

namespace Engine::BulletPhysics {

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
    // Bullet drops the row of a locked axis on any step its error is exactly
    // zero, which happens every few steps at rest: the axis then swings free
    // for a step and the puppet never calms down. A locked axis always keeps
    // its row (both bounds are open for a lock, so the side is immaterial).
    for (int i = 0; i < 3; ++i) {
        btTranslationalLimitMotor& linear = m_linearLimits;
        if (linear.m_lowerLimit[i] == linear.m_upperLimit[i] && linear.m_currentLimit[i] == 0) {
            linear.m_currentLimit[i] = 1;
            linear.m_currentLimitError[i] = linear.m_currentLinearDiff[i] - linear.m_upperLimit[i];
            ++info->m_numConstraintRows;
            --info->nub;
        }
        btRotationalLimitMotor& angular = m_angularLimits[i];
        if (angular.m_loLimit == angular.m_hiLimit && angular.m_currentLimit == 0) {
            angular.m_currentLimit = 1;
            angular.m_currentLimitError = angular.m_currentPosition - angular.m_hiLimit;
            ++info->m_numConstraintRows;
            --info->nub;
        }
    }
}

}  // namespace Engine::BulletPhysics
