/*
 * Builds hanging puppets directly on Bullet and steps them at a fixed 0.02 s, as a yardstick for
 * the physics server. AddPuppet turns the shared ragdoll plans into bodies, then joints, then
 * ropes; joints and ropes find their bodies by plan index, so that order matters. Bullet keeps
 * plain pointers to all of these while Impl owns them, so they must outlive their stay in the
 * world. The joint class also selects solver settings, one of them world-wide, so a scene should
 * hold puppets of one class.
 */
#include "bench/physics/RawBulletScene.h"

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <cmath>
#include <vector>

namespace Bench {

namespace {

using namespace Engine;
using Testing::Ragdoll;

constexpr btScalar FixedStep = 0.02f;
constexpr btScalar LimitErp = 0.8f;
// About 1.521 rad or 87 degrees. The middle Euler angle must stay short of 90 degrees, where the
// other two axes line up and the angles become ambiguous.
constexpr btScalar MiddleAxisMax = SIMD_HALF_PI - btScalar(0.05);

btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
btScalar Rad(float degrees) { return btScalar(degrees) * SIMD_RADS_PER_DEG; }
// Bullet scales velocity by (1 - damping)^dt, so this form gives a decay of exp(-drag * dt). A
// drag of 1.9 becomes 0.85, which leaves about 96% of the speed after one 0.02 s step.
btScalar Damping(float drag) { return btScalar(1.0 - std::exp(-double(drag))); }

// Replaces Bullet's default product: two bodies of friction 0.6 meet with 0.6, not 0.36.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// The rope: one unilateral row along the line, solved as a backward-Euler
// spring-damper (the same row the server's rope emits).
class RawRope final : public btTypedConstraint {
public:
    // The anchor is in world space on Bullet's shared fixed body; the pivot is relative to the
    // body's centre of mass.
    RawRope(btRigidBody& body, const btVector3& worldAnchor, const btVector3& localPivot, btScalar length,
            btScalar spring, btScalar damper)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, getFixedBody(), body), _anchor(worldAnchor), _pivot(localPivot),
          _length(length), _spring(spring), _damper(damper) {}

    // A slack rope, or one exactly at its length, asks for no row and costs the solver nothing.
    void getInfo1(btConstraintInfo1* info) override {
        btVector3 n;
        info->m_numConstraintRows = Measure(n) > _length ? 1 : 0;
        info->nub = 0;
    }
    // The row's speed is positive when the pivot nears the anchor, so a positive impulse pulls the
    // body in.
    void getInfo2(btConstraintInfo2* info) override {
        btVector3 n;
        const btScalar excess = Measure(n) - _length;
        const btVector3 rb = m_rbB.getCenterOfMassTransform() * _pivot - m_rbB.getCenterOfMassPosition();
        const btVector3 rbxn = rb.cross(n);
        for (int i = 0; i < 3; ++i) {
            info->m_J1linearAxis[i] = n[i];
            info->m_J1angularAxis[i] = 0;
            info->m_J2linearAxis[i] = -n[i];
            info->m_J2angularAxis[i] = -rbxn[i];
        }
        // The inverse of the mass felt along the line at the pivot, including the body's rotation.
        const btScalar k = m_rbB.getInvMass() + rbxn.dot(m_rbB.getInvInertiaTensorWorld() * rbxn);
        const btScalar h = btScalar(1) / info->fps;
        // The spring and damper act on the speed at the end of the step, which keeps stiff ropes
        // stable. With k 1, h 0.02, spring 1000 and damper 10, x is 0.6 and a is 0.375; an excess
        // of 0.05 then gives an error of 0.625. Spring and damper must not both be zero, as their
        // sum divides below.
        const btScalar x = k * (h * h * _spring + h * _damper);
        const btScalar a = x / (1 + x);
        // The clamp bounds the corrective speed of a badly overstretched rope to 20 units per
        // second.
        info->m_constraintError[0] = btClamped(a * _spring * excess / (h * _spring + _damper), btScalar(-20), btScalar(20));
        info->m_damping = a;
        info->cfm[0] = 0;
        // No negative impulse is allowed, so the rope can pull but not push.
        info->m_lowerLimit[0] = 0;
        info->m_upperLimit[0] = SIMD_INFINITY;
    }
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    // Returns the distance and writes the unit direction from anchor to pivot. Below 1e-6 the
    // direction is zero, which avoids dividing by almost nothing.
    btScalar Measure(btVector3& line) const {
        const btVector3 delta = m_rbB.getCenterOfMassTransform() * _pivot - _anchor;
        const btScalar d = delta.length();
        line = d > btScalar(1e-6) ? delta / d : btVector3(0, 0, 0);
        return d;
    }
    btVector3 _anchor, _pivot;
    btScalar _length, _spring, _damper;
};

void PreTick(btDynamicsWorld* world, btScalar) {
    // The server reads every body before a step (watchdog poses, pending forces).
    volatile btScalar sink = 0;
    // The volatile sink keeps the compiler from dropping these reads.
    for (int i = 0; i < world->getNumCollisionObjects(); ++i)
        sink = sink + world->getCollisionObjectArray()[i]->getWorldTransform().getOrigin().x();
}

}  // namespace

// Member order matters: the world uses the four members before it, and the owned objects after it
// are destroyed first.
struct RawBulletScene::Impl {
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;

    Impl() {
        // These callbacks are globals in Bullet, so they apply to every Bullet world in the
        // process.
        gCalculateCombinedFrictionCallback = &AverageFriction;
        gCalculateCombinedRestitutionCallback = &AverageRestitution;
        dispatcher.setDispatcherFlags(dispatcher.getDispatcherFlags() | btCollisionDispatcher::CD_STATIC_STATIC_REPORTED);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Soft bodies take gravity from this separate record, not from the world's own setting.
        world.getWorldInfo().m_gravity = btVector3(0, -9.81f, 0);
        world.getSolverInfo().m_numIterations = 10;
        // Sorts the overlapping pairs, so that contacts are handled in a repeatable order.
        world.getDispatchInfo().m_deterministicOverlappingPairs = true;
        world.setInternalTickCallback(&PreTick, this, true);
    }
    ~Impl() {
        // Constraints leave before the bodies they refer to, and both leave before their owners
        // free them.
        for (auto& c : constraints) world.removeConstraint(c.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
};

RawBulletScene::RawBulletScene() : _impl(std::make_unique<Impl>()) {}
// Defined here because destroying the pointer needs the complete Impl.
RawBulletScene::~RawBulletScene() = default;

void RawBulletScene::AddPuppet(const Testing::RagdollOptions& options, RawJointClass joints) {
    using namespace Testing::RagdollDetail;
    Impl& s = *_impl;
    // The classic joints run with the server's present solver settings, the
    // spring variant with those it had before.
    s.world.getSolverInfo().m_leastSquaresResidualThreshold = joints == RawJointClass::Classic ? 1e-5f : 0.0f;
    std::vector<btRigidBody*> parts;
    for (const PartPlan& part : Parts()) {
        std::unique_ptr<btCollisionShape> child;
        switch (part.type) {
            // Bullet takes half extents for a box.
            case ShapeType::Box: child = std::make_unique<btBoxShape>(Bt(part.size * 0.5f)); break;
            case ShapeType::Sphere: child = std::make_unique<btSphereShape>(part.size.x); break;
            case ShapeType::Capsule:
                // Bullet wants the length between the cap centres: radius 0.1 and full height 0.5
                // give 0.3.
                child = std::make_unique<btCapsuleShape>(part.size.x, part.size.y - 2.0f * part.size.x);
                break;
        }
        auto compound = std::make_unique<btCompoundShape>(true, 1);
        compound->addChildShape(btTransform::getIdentity(), child.get());
        btVector3 inertia;
        // Taken from the child, because a compound would use the inertia of its bounding box.
        child->calculateLocalInertia(part.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(part.mass, nullptr, compound.get(), inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(options.origin + part.center)));
        // Set before the body is added, or the world would overwrite its gravity.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, -9.81f, 0));
        body->setDamping(Damping(0.05f), Damping(1.9f));
        // Zero thresholds keep a body awake, since no speed is below zero.
        const btScalar sleep = options.canSleep ? 1 : 0;
        body->setSleepingThresholds(0.1f * sleep, 0.15f * sleep);
        body->setFriction(0.6f);
        s.world.addRigidBody(body.get());
        parts.push_back(body.get());
        s.shapes.push_back(std::move(child));
        s.shapes.push_back(std::move(compound));
        s.bodies.push_back(std::move(body));
    }
    for (const JointPlan& plan : Joints()) {
        btRigidBody& connected = *parts[plan.connected];
        btRigidBody& owner = *parts[plan.owner];
        const btTransform pivot(btQuaternion::getIdentity(), Bt(options.origin + plan.pivot));
        const btTransform frameConnected = connected.getWorldTransform().inverse() * pivot;
        const btTransform frameOwner = owner.getWorldTransform().inverse() * pivot;
        // The X range is mirrored, so its ends swap to keep low below high: a plan of -20 to 70
        // degrees becomes -70 to 20. A Y or Z limit of zero gives equal ends, which locks that
        // axis.
        const btVector3 low(-Rad(plan.highX), plan.limitY > 0 ? -Rad(plan.limitY) : 0, plan.limitZ > 0 ? -Rad(plan.limitZ) : 0);
        const btVector3 high(-Rad(plan.lowX), plan.limitY > 0 ? Rad(plan.limitY) : 0, plan.limitZ > 0 ? Rad(plan.limitZ) : 0);
        std::unique_ptr<btTypedConstraint> constraint;
        if (joints == RawJointClass::Classic) {
            auto six = std::make_unique<btGeneric6DofConstraint>(connected, owner, frameConnected, frameOwner, true);
            six->setUseFrameOffset(false);
            six->setLinearLowerLimit(btVector3(0, 0, 0));
            six->setLinearUpperLimit(btVector3(0, 0, 0));
            six->setAngularLowerLimit(btVector3(low.x(), btMax(low.y(), -MiddleAxisMax), low.z()));
            six->setAngularUpperLimit(btVector3(high.x(), btMin(high.y(), MiddleAxisMax), high.z()));
            for (int axis = 0; axis < 6; ++axis) six->setParam(BT_CONSTRAINT_STOP_ERP, LimitErp, axis);
            constraint = std::move(six);
        } else {
            // The axis with the smallest range in the middle of the Euler order, as the server chose.
            const btScalar spanX = high.x() - low.x(), spanY = high.y() - low.y(), spanZ = high.z() - low.z();
            // Spans of 90, 60 and 20 degrees for X, Y and Z choose RO_XZY, with Z in the middle. Y
            // stays there when no other span is smaller.
            RotateOrder order = RO_XYZ;
            if (spanZ < spanY && spanZ <= spanX) order = RO_XZY;
            else if (spanX < spanY && spanX < spanZ) order = RO_YXZ;
            auto six = std::make_unique<btGeneric6DofSpring2Constraint>(connected, owner, frameConnected, frameOwner, order);
            six->setLinearLowerLimit(btVector3(0, 0, 0));
            six->setLinearUpperLimit(btVector3(0, 0, 0));
            six->setAngularLowerLimit(low);
            six->setAngularUpperLimit(high);
            for (int axis = 0; axis < 6; ++axis) six->setParam(BT_CONSTRAINT_STOP_ERP, LimitErp, axis);
            constraint = std::move(six);
        }
        // Overrides the world's 10 iterations for this joint, so joints are solved more often than
        // contacts.
        constraint->setOverrideNumSolverIterations(joints == RawJointClass::Classic ? 28 : 30);
        // The flag turns off collision between the two jointed bodies, which may overlap at the
        // pivot.
        s.world.addConstraint(constraint.get(), true);
        s.constraints.push_back(std::move(constraint));
    }
    for (int i = 0; i < options.ropeCount && i < int(Ropes().size()); ++i) {
        const RopePlan& plan = Ropes()[size_t(i)];
        const Vector3 attachment = options.origin + Parts()[plan.part].center + plan.attachment;
        // The anchor sits one rope length straight above the attachment, so the rope starts at its
        // rest length without tension.
        auto rope = std::make_unique<RawRope>(*parts[plan.part], Bt(attachment + Vector3(0.0f, options.ropeLength, 0.0f)),
                                              Bt(plan.attachment), options.ropeLength, options.ropeSpring,
                                              options.ropeDamper);
        rope->setOverrideNumSolverIterations(joints == RawJointClass::Classic ? 10 : 20);
        s.world.addConstraint(rope.get(), true);
        s.constraints.push_back(std::move(rope));
    }
}

// The time passed equals the fixed step and one substep is allowed, so each call simulates one
// step with no interpolation.
void RawBulletScene::Step() { _impl->world.stepSimulation(FixedStep, 1, FixedStep); }

}  // namespace Bench
