/*
 * Keeps the settings of a spring joint and passes them to the physics world. Each setter stores
 * its value and then calls SettingsChanged(), while CreateInWorld and UpdateInWorld both build
 * their data through Def(), so a new spring and a changed one are described the same way.
 */
#include "engine/physics/SpringJoint.h"

#include "engine/core/FieldTraits.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

TANGLET_REGISTER_COMPONENT(SpringJoint)

void SpringJoint::SetSpring(float spring) {
    _spring = spring;
    SettingsChanged();
}

void SpringJoint::SetDamper(float damper) {
    _damper = damper;
    SettingsChanged();
}

void SpringJoint::SetMinDistance(float distance) {
    _minDistance = distance;
    SettingsChanged();
}

void SpringJoint::SetMaxDistance(float distance) {
    _maxDistance = distance;
    SettingsChanged();
}

void SpringJoint::SetTolerance(float tolerance) {
    _tolerance = tolerance;
    SettingsChanged();
}

SpringJointDef SpringJoint::Def(const JointDef& common) const {
    SpringJointDef def;
    // Assigns just the JointDef base part of the definition, leaving the spring's own fields to be
    // filled in below.
    static_cast<JointDef&>(def) = common;
    def.spring = _spring;
    def.damper = _damper;
    def.minDistance = _minDistance;
    def.maxDistance = _maxDistance;
    def.tolerance = _tolerance;
    return def;
}

JointId SpringJoint::CreateInWorld(PhysicsWorld& world, const JointDef& common) {
    return world.CreateSpringJoint(Def(common));
}

bool SpringJoint::UpdateInWorld(PhysicsWorld& world, JointId id, const JointDef& common) {
    // The server changes a spring in place: cutting a rope keeps its handle.
    world.SetSpringJoint(id, Def(common));
    return true;
}

}  // namespace Engine
