/*
 * Builds a jointed puppet from the plan tables in TestRagdoll.h and returns pointers to the parts
 * of it that tests measure or change. The builder works in three passes, bodies, then joints, then
 * ropes, because each later pass looks up bodies made by the first. MaxSpeed and CutRope then work
 * on the live components through those pointers. Nothing here frees the objects, so the pointers
 * are good only while the objects exist.
 */
#pragma once
// The test puppet of TestRagdoll.h, built from game objects and components:
// bodies nested like a skeleton (each part under the part its joint connects
// to), configurable joints, and ropes as spring joints on body-less anchor
// objects above the attachments.

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "tests/engine/physics/TestRagdoll.h"

#include <array>
#include <cmath>
#include <vector>

namespace Engine::Testing {

// Plain pointers into the scene; copying or dropping this struct leaves the puppet untouched.
struct ComponentRagdoll {
    GameObject* root = nullptr;
    // Indexed by part number, so bodies[Ragdoll::Head] is the head.
    std::array<Rigidbody*, Ragdoll::PartCount> bodies{};
    // In the order of Joints(), which tests rely on when they pick a joint by index.
    std::vector<ConfigurableJoint*> joints;
    std::vector<SpringJoint*> ropes;  // head and both hands first
};

inline ComponentRagdoll BuildComponentRagdoll(const RagdollOptions& options = {}, const char* name = "Puppet") {
    using namespace RagdollDetail;
    ComponentRagdoll doll;
    doll.root = new GameObject(name);
    std::array<GameObject*, Ragdoll::PartCount> objects{};
    // Which part each part hangs under: the one its joint connects to.
    std::array<int, Ragdoll::PartCount> parentOf;
    // A part that owns no joint keeps -1 and hangs directly under the root.
    parentOf.fill(-1);
    for (const JointPlan& plan : Joints()) parentOf[plan.owner] = plan.connected;
    // Indexed by part number, so the order has to follow the numbering of the parts.
    static const char* names[] = {"Pelvis", "Chest", "Head", "UpperArmL", "UpperArmR", "LowerArmL",
                                  "LowerArmR", "UpperLegL", "UpperLegR", "LowerLegL", "LowerLegR"};
    const int puppetLayer = Layers::NameToLayer("Puppet");
    for (int i = 0; i < Ragdoll::PartCount; ++i) {
        const PartPlan& part = Parts()[size_t(i)];
        // Objects are made in index order, so a part must have a higher index than the one it
        // hangs under, or its parent would still be null here. LowerArmL (5) under UpperArmL (3)
        // is fine.
        Transform* parent = parentOf[i] >= 0 ? &objects[size_t(parentOf[i])]->GetTransform() : &doll.root->GetTransform();
        auto* go = new GameObject(names[i], parent);
        go->SetLayer(puppetLayer);
        go->GetTransform().SetPosition(options.origin + part.center);
        // The meaning of size depends on the shape: the box takes all of it, the sphere reads only
        // x as its radius, and the capsule reads x as radius and y as height.
        switch (part.type) {
            case ShapeType::Box: go->AddComponent<BoxCollider>().SetSize(part.size); break;
            case ShapeType::Sphere: go->AddComponent<SphereCollider>().SetRadius(part.size.x); break;
            case ShapeType::Capsule: {
                auto& capsule = go->AddComponent<CapsuleCollider>();
                capsule.SetRadius(part.size.x);
                capsule.SetHeight(part.size.y);
                break;
            }
        }
        auto& body = go->AddComponent<Rigidbody>();
        body.SetMass(part.mass);
        body.SetDrag(0.05f);
        body.SetAngularDrag(1.9f);
        if (!options.canSleep) body.SetSleepThreshold(0.0f);
        objects[size_t(i)] = go;
        doll.bodies[size_t(i)] = &body;
    }
    for (const JointPlan& plan : Joints()) {
        auto& joint = objects[plan.owner]->AddComponent<ConfigurableJoint>();
        joint.SetConnectedBody(doll.bodies[plan.connected]);
        // Pivot and center share one space, and the parts are built unrotated and unscaled, so a
        // plain subtraction gives the owner's local anchor.
        joint.SetAnchor(plan.pivot - Parts()[plan.owner].center);
        joint.SetXMotion(JointMotion::Locked);
        joint.SetYMotion(JointMotion::Locked);
        joint.SetZMotion(JointMotion::Locked);
        joint.SetAngularXMotion(JointMotion::Limited);
        joint.SetLowAngularXLimit({plan.lowX});
        joint.SetHighAngularXLimit({plan.highX});
        // A limit of 0 locks the axis outright instead of leaving it limited to an empty range; Z
        // is treated the same way.
        joint.SetAngularYMotion(plan.limitY > 0 ? JointMotion::Limited : JointMotion::Locked);
        joint.SetAngularYLimit({plan.limitY});
        joint.SetAngularZMotion(plan.limitZ > 0 ? JointMotion::Limited : JointMotion::Locked);
        joint.SetAngularZLimit({plan.limitZ});
        doll.joints.push_back(&joint);
    }
    // Asking for more ropes than Ropes() holds gives all of them and no more.
    for (int i = 0; i < options.ropeCount && i < int(Ropes().size()); ++i) {
        const RopePlan& plan = Ropes()[size_t(i)];
        const Vector3 attachment = options.origin + Parts()[plan.part].center + plan.attachment;
        auto* anchor = new GameObject("Rope" + std::to_string(i), &doll.root->GetTransform());
        // The anchor sits exactly one rope length above the attachment, so each rope starts taut
        // with zero stretch.
        anchor->GetTransform().SetPosition(attachment + Vector3(0.0f, options.ropeLength, 0.0f));
        auto& rope = anchor->AddComponent<SpringJoint>();
        // Left on, this would place the connected anchor at the rope's top end instead of at the
        // planned attachment.
        rope.SetAutoConfigureConnectedAnchor(false);
        rope.SetConnectedBody(doll.bodies[plan.part]);
        rope.SetConnectedAnchor(plan.attachment);
        rope.SetMaxDistance(options.ropeLength);
        rope.SetSpring(options.ropeSpring);
        rope.SetDamper(options.ropeDamper);
        doll.ropes.push_back(&rope);
    }
    return doll;
}

// Fastest linear speed among the puppet's bodies, m/s (NaN if any is not finite).
inline float MaxSpeed(const ComponentRagdoll& doll) {
    float fastest = 0.0f;
    for (const Rigidbody* body : doll.bodies) {
        const float speed = glm::length(body->Velocity());
        // Returned at once because std::max(fastest, NaN) gives back fastest, which would hide the
        // bad body.
        if (!std::isfinite(speed)) return speed;
        fastest = std::max(fastest, speed);
    }
    return fastest;
}

// Cuts a rope the way the game does: the body is let go entirely.
inline void CutRope(SpringJoint& rope) {
    // Must come before the disconnect, after which the rope no longer knows its body. A rope that
    // has already lost its body skips this.
    if (Rigidbody* body = rope.ConnectedBody()) body->WakeUp();
    rope.SetConnectedBody(nullptr);
    // The component stays in place, and with no spring or damper it has no force left to apply.
    rope.SetSpring(0.0f);
    rope.SetDamper(0.0f);
}

}  // namespace Engine::Testing
