/*
 * Copies the settings the simulation takes into a ConfigurableJointDef and has the world build the
 * joint from it. The limit springs, linear drives and slerp drive are among the fields that never
 * reach the def.
 */
#include "engine/physics/ConfigurableJoint.h"

#include "engine/core/FieldTraits.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

TANGLET_REGISTER_COMPONENT(ConfigurableJoint)

JointId ConfigurableJoint::CreateInWorld(PhysicsWorld& world, const JointDef& common) {
    ConfigurableJointDef def;
    // Assigning through the base reference fills just the inherited part; the lines below add the
    // rest.
    static_cast<JointDef&>(def) = common;
    def.axis = _axis;
    def.secondaryAxis = _secondaryAxis;
    def.xMotion = _xMotion;
    def.yMotion = _yMotion;
    def.zMotion = _zMotion;
    def.linearLimit = _linearLimit.limit;
    def.angularXMotion = _angularXMotion;
    def.angularYMotion = _angularYMotion;
    def.angularZMotion = _angularZMotion;
    def.lowAngularXLimit = _lowAngularXLimit.limit;
    def.highAngularXLimit = _highAngularXLimit.limit;
    def.angularYLimit = _angularYLimit.limit;
    def.angularZLimit = _angularZLimit.limit;
    def.angularXDrive = _angularXDrive;
    def.angularYZDrive = _angularYZDrive;
    def.targetRotation = _targetRotation;
    def.projectionMode = _projectionMode;
    def.projectionDistance = _projectionDistance;
    def.projectionAngle = _projectionAngle;
    return world.CreateConfigurableJoint(def);
}

}  // namespace Engine
