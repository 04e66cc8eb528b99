/*
 * Turns the common joint settings into a FixedJointDef unchanged, since a weld has no settings of
 * its own.
 */
#include "engine/physics/FixedJoint.h"

#include "engine/core/FieldTraits.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

TANGLET_REGISTER_COMPONENT(FixedJoint)

JointId FixedJoint::CreateInWorld(PhysicsWorld& world, const JointDef& common) {
    FixedJointDef def;
    static_cast<JointDef&>(def) = common;
    return world.CreateFixedJoint(def);
}

}  // namespace Engine
