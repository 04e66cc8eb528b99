#pragma once
// Stored joint settings shared by the configurable and character joints.
// JointDrive (position spring and damper) is the server's record.

#include "engine/core/TypeInfo.h"
#include "engine/physics/JointDefs.h"

namespace Engine {

// One limit: an angle in degrees (or a distance in m for the linear limit).
// The bounce and contact distance are kept for authoring; limits are hard.
struct SoftJointLimit {
    float limit = 0.0f;
    float bounciness = 0.0f;
    float contactDistance = 0.0f;

    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        f("limit", &SoftJointLimit::limit);
        f("bounciness", &SoftJointLimit::bounciness);
        f("contactDistance", &SoftJointLimit::contactDistance);
    }
    friend bool operator==(const SoftJointLimit&, const SoftJointLimit&) = default;
};

// A springy limit (stored; the simulation keeps limits stiff).
struct SoftJointLimitSpring {
    float spring = 0.0f;
    float damper = 0.0f;

    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        f("spring", &SoftJointLimitSpring::spring);
        f("damper", &SoftJointLimitSpring::damper);
    }
    friend bool operator==(const SoftJointLimitSpring&, const SoftJointLimitSpring&) = default;
};

inline bool operator==(const JointDrive& a, const JointDrive& b) {
    return a.positionSpring == b.positionSpring && a.positionDamper == b.positionDamper &&
           a.maximumForce == b.maximumForce && a.useAcceleration == b.useAcceleration;
}

}  // namespace Engine
