#pragma once
// A human-sized puppet of 11 bodies joined by configurable joints and hung
// from ropes, for physics tests and benchmarks.

#include "engine/physics/PhysicsWorld.h"

#include <array>
#include <cmath>
#include <vector>

namespace Engine::Testing {

struct Ragdoll {
    enum Part {
        Pelvis,
        Chest,
        Head,
        UpperArmL,
        UpperArmR,
        LowerArmL,
        LowerArmR,
        UpperLegL,
        UpperLegR,
        LowerLegL,
        LowerLegR,
        PartCount
    };
    std::array<BodyId, PartCount> bodies{};
    // Same order as the rows of Joints().
    std::vector<JointId> joints;
    std::vector<JointId> ropes;  // head and both hands first
};

struct RagdollOptions {
    Vector3 origin{0.0f, 2.0f, 0.0f};  // pelvis centre, m
    int ropeCount = 3;                 // 0..8
    float ropeLength = 1.0f;           // m, straight up from each attachment
    float ropeSpring = 20000.0f;       // N/m
    float ropeDamper = 100.0f;         // N*s/m
    bool canSleep = true;              // false keeps every body awake (for timing)
    bool projection = false;           // joints project at 2 mm and 0.5 degrees, as the game's puppet does
};

namespace RagdollDetail {

// Centres are measured in the standing pose with no part rotated, which lets BuildRagdoll turn
// pivots into local anchors by subtraction.
struct PartPlan {
    ShapeType type;
    Vector3 center;  // relative to the pelvis centre, m
    Vector3 size;    // box size, or (radius, height, -) for capsules and spheres
    float mass;      // kg
};

// Arms raised above the shoulders (so hand ropes pull them straight), legs below
// the pelvis; 2 cm gaps keep limbs apart.
inline const std::array<PartPlan, Ragdoll::PartCount>& Parts() {
    // Rows must follow Ragdoll::Part. The masses add up to 53 kg. As an example of the spacing,
    // the pelvis top is at 0.10 and the chest bottom at 0.30 - 0.18 = 0.12.
    static const std::array<PartPlan, Ragdoll::PartCount> parts = {{
        {ShapeType::Box, {0.0f, 0.0f, 0.0f}, {0.30f, 0.20f, 0.18f}, 10.0f},
        {ShapeType::Box, {0.0f, 0.30f, 0.0f}, {0.34f, 0.36f, 0.20f}, 12.0f},
        {ShapeType::Sphere, {0.0f, 0.62f, 0.0f}, {0.11f, 0.0f, 0.0f}, 4.0f},
        {ShapeType::Capsule, {-0.24f, 0.63f, 0.0f}, {0.05f, 0.30f, 0.0f}, 2.5f},
        {ShapeType::Capsule, {0.24f, 0.63f, 0.0f}, {0.05f, 0.30f, 0.0f}, 2.5f},
        {ShapeType::Capsule, {-0.24f, 0.96f, 0.0f}, {0.045f, 0.30f, 0.0f}, 1.5f},
        {ShapeType::Capsule, {0.24f, 0.96f, 0.0f}, {0.045f, 0.30f, 0.0f}, 1.5f},
        {ShapeType::Capsule, {-0.09f, -0.31f, 0.0f}, {0.07f, 0.40f, 0.0f}, 6.0f},
        {ShapeType::Capsule, {0.09f, -0.31f, 0.0f}, {0.07f, 0.40f, 0.0f}, 6.0f},
        {ShapeType::Capsule, {-0.09f, -0.75f, 0.0f}, {0.06f, 0.42f, 0.0f}, 3.5f},
        {ShapeType::Capsule, {0.09f, -0.75f, 0.0f}, {0.06f, 0.42f, 0.0f}, 3.5f},
    }};
    return parts;
}

struct JointPlan {
    Ragdoll::Part owner;
    Ragdoll::Part connected;
    Vector3 pivot;                      // relative to the pelvis centre, m
    float lowX, highX, limitY, limitZ;  // degrees; a limit of 0 on y or z locks it
};

inline const std::array<JointPlan, 10>& Joints() {
    // Each part except the pelvis owns exactly one joint, so ten joints link eleven bodies in a
    // tree without loops. Pivots of the spine, elbows, hips and knees sit in the middle of the gap
    // between the two parts: the elbow's 0.795 is halfway between 0.78 and 0.81. Elbows and knees
    // turn about x alone, in opposite directions.
    static const std::array<JointPlan, 10> joints = {{
        {Ragdoll::Chest, Ragdoll::Pelvis, {0.0f, 0.11f, 0.0f}, -30.0f, 20.0f, 20.0f, 15.0f},
        {Ragdoll::Head, Ragdoll::Chest, {0.0f, 0.495f, 0.0f}, -40.0f, 40.0f, 45.0f, 20.0f},
        {Ragdoll::UpperArmL, Ragdoll::Chest, {-0.24f, 0.46f, 0.0f}, -90.0f, 60.0f, 30.0f, 80.0f},
        {Ragdoll::UpperArmR, Ragdoll::Chest, {0.24f, 0.46f, 0.0f}, -90.0f, 60.0f, 30.0f, 80.0f},
        {Ragdoll::LowerArmL, Ragdoll::UpperArmL, {-0.24f, 0.795f, 0.0f}, -130.0f, 0.0f, 0.0f, 0.0f},
        {Ragdoll::LowerArmR, Ragdoll::UpperArmR, {0.24f, 0.795f, 0.0f}, -130.0f, 0.0f, 0.0f, 0.0f},
        {Ragdoll::UpperLegL, Ragdoll::Pelvis, {-0.09f, -0.105f, 0.0f}, -100.0f, 30.0f, 20.0f, 40.0f},
        {Ragdoll::UpperLegR, Ragdoll::Pelvis, {0.09f, -0.105f, 0.0f}, -100.0f, 30.0f, 20.0f, 40.0f},
        {Ragdoll::LowerLegL, Ragdoll::UpperLegL, {-0.09f, -0.525f, 0.0f}, 0.0f, 130.0f, 0.0f, 0.0f},
        {Ragdoll::LowerLegR, Ragdoll::UpperLegR, {0.09f, -0.525f, 0.0f}, 0.0f, 130.0f, 0.0f, 0.0f},
    }};
    return joints;
}

struct RopePlan {
    Ragdoll::Part part;
    Vector3 attachment;  // part local, m
};

inline const std::array<RopePlan, 8>& Ropes() {
    // The order decides which ropes exist, since BuildRagdoll takes the first ropeCount rows.
    // Attachments lie on the part's surface: 0.15 is half of the lower arm's 0.30 height, which is
    // its upper end.
    static const std::array<RopePlan, 8> ropes = {{
        {Ragdoll::Head, {0.0f, 0.11f, 0.0f}},
        {Ragdoll::LowerArmL, {0.0f, 0.15f, 0.0f}},
        {Ragdoll::LowerArmR, {0.0f, 0.15f, 0.0f}},
        {Ragdoll::Chest, {-0.15f, 0.18f, 0.0f}},
        {Ragdoll::Chest, {0.15f, 0.18f, 0.0f}},
        {Ragdoll::Pelvis, {0.0f, 0.0f, 0.09f}},
        {Ragdoll::LowerLegL, {0.0f, -0.21f, 0.0f}},
        {Ragdoll::LowerLegR, {0.0f, -0.21f, 0.0f}},
    }};
    return ropes;
}

}  // namespace RagdollDetail

inline Ragdoll BuildRagdoll(PhysicsWorld& world, const RagdollOptions& options = {}) {
    using namespace RagdollDetail;
    Ragdoll ragdoll;
    for (int i = 0; i < Ragdoll::PartCount; ++i) {
        const PartPlan& part = Parts()[size_t(i)];
        BodyDef body;
        body.position = options.origin + part.center;
        body.mass = part.mass;
        body.drag = 0.05f;
        body.angularDrag = 1.9f;
        if (!options.canSleep) body.sleepLinearSpeed = body.sleepAngularSpeed = 0.0f;
        ragdoll.bodies[size_t(i)] = world.CreateBody(body);
        ShapeDef shape;
        shape.type = part.type;
        shape.size = part.size;
        shape.radius = part.size.x;
        shape.height = part.size.y;
        world.CreateShape(ragdoll.bodies[size_t(i)], shape);
    }
    for (const JointPlan& plan : Joints()) {
        ConfigurableJointDef joint;
        joint.body = ragdoll.bodies[plan.owner];
        joint.connectedBody = ragdoll.bodies[plan.connected];
        joint.anchor = plan.pivot - Parts()[plan.owner].center;
        joint.xMotion = joint.yMotion = joint.zMotion = JointMotion::Locked;
        joint.angularXMotion = JointMotion::Limited;
        joint.lowAngularXLimit = plan.lowX;
        joint.highAngularXLimit = plan.highX;
        joint.angularYMotion = plan.limitY > 0 ? JointMotion::Limited : JointMotion::Locked;
        joint.angularYLimit = plan.limitY;
        joint.angularZMotion = plan.limitZ > 0 ? JointMotion::Limited : JointMotion::Locked;
        joint.angularZLimit = plan.limitZ;
        if (options.projection) {
            joint.projectionMode = JointProjectionMode::PositionAndRotation;
            joint.projectionDistance = 0.002f;
            joint.projectionAngle = 0.5f;
        }
        ragdoll.joints.push_back(world.CreateConfigurableJoint(joint));
    }
    for (int i = 0; i < options.ropeCount && i < int(Ropes().size()); ++i) {
        const RopePlan& plan = Ropes()[size_t(i)];
        SpringJointDef rope;
        const Vector3 attachment = options.origin + Parts()[plan.part].center + plan.attachment;
        rope.ownerPosition = attachment + Vector3(0.0f, options.ropeLength, 0.0f);
        rope.connectedBody = ragdoll.bodies[plan.part];
        rope.connectedAnchor = plan.attachment;
        rope.maxDistance = options.ropeLength;
        rope.spring = options.ropeSpring;
        rope.damper = options.ropeDamper;
        ragdoll.ropes.push_back(world.CreateSpringJoint(rope));
    }
    return ragdoll;
}

// Fastest linear speed among the puppet's bodies, m/s (NaN if any is not finite).
inline float MaxSpeed(const PhysicsWorld& world, const Ragdoll& ragdoll) {
    float fastest = 0.0f;
    for (BodyId body : ragdoll.bodies) {
        const float speed = glm::length(world.GetLinearVelocity(body));
        // std::max(fastest, NaN) would return fastest and hide the bad body, so the value is
        // handed back at once. An infinite speed is returned as it is. A check such as speed <
        // limit fails for both.
        if (!std::isfinite(speed)) return speed;
        fastest = std::max(fastest, speed);
    }
    return fastest;
}

// Cuts a rope the way the game does: the body is let go entirely.
inline void CutRope(PhysicsWorld& world, JointId rope) {
    // The definition is read, changed and written back, so the fields not touched here keep their
    // values. The joint stays in the world under the same handle.
    SpringJointDef def;
    // If the world has no such spring joint there is nothing to cut, and nothing is changed.
    if (!world.GetSpringJoint(rope, def)) return;
    def.connectedBody = {};
    def.spring = 0.0f;
    def.damper = 0.0f;
    world.SetSpringJoint(rope, def);
}

}  // namespace Engine::Testing
