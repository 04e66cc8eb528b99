#pragma once
// FixedJoint: welds its object to the connected body (or the world) in the
// relative pose they have when the joint is built.

#include "engine/physics/Joint.h"

namespace Engine {

class FixedJoint : public Joint {
    TANGLET_COMPONENT(FixedJoint)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Joint::DeclareFields(f);
    }

protected:
    JointId CreateInWorld(PhysicsWorld& world, const JointDef& common) override;
};

}  // namespace Engine
