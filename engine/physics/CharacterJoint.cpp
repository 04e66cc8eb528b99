/*
 * Fills a joint definition from a CharacterJoint's settings and asks the physics world to create
 * the joint; the limit springs are not passed on.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/core/FieldTraits.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

TANGLET_REGISTER_COMPONENT(CharacterJoint)

JointId CharacterJoint::CreateInWorld(PhysicsWorld& world, const JointDef& common) {
    CharacterJointDef def;
    // Assigns only the shared JointDef part; the lines below fill what this kind adds.
    static_cast<JointDef&>(def) = common;
    def.axis = _axis;
    def.swingAxis = _swingAxis;
    def.lowTwistLimit = _lowTwistLimit.limit;
    def.highTwistLimit = _highTwistLimit.limit;
    def.swing1Limit = _swing1Limit.limit;
    def.swing2Limit = _swing2Limit.limit;
    def.enableProjection = _enableProjection;
    def.projectionDistance = _projectionDistance;
    def.projectionAngle = _projectionAngle;
    return world.CreateCharacterJoint(def);
}

}  // namespace Engine
