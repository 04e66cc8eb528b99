// Joints: frames captured at creation, rebuilt into Bullet constraints
// whenever a side changes. The connected side is Bullet's body A and the owner
// body B, so Bullet's "B relative to A" angles are the owner's angles.
#include "engine/physics/bullet/BulletWorld.h"
#include "engine/physics/bullet/LimitConstraint.h"
#include "engine/physics/bullet/RopeConstraint.h"

#include "engine/core/Log.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

namespace Engine::BulletPhysics {

namespace {

// Turns joint definitions into Bullet constraints and keeps them matched to the bodies they join.
// A new joint is checked and stored, then ComputeJointFrames fixes its two frames from the current
// or rest poses, RebuildJoint makes the constraint from those frames, and WakeJoined wakes the
// bodies it affects. A record may live without a constraint, for instance while a side is out of
// the world, and RefreshJointsOf can build it later. Changes to a joint's sides must set
// _jointPairsDirty, and a constraint that comes or goes sets _projectionDirty.
constexpr btScalar TwoPi = SIMD_2_PI;
// The middle Euler axis of a 6-DOF joint degenerates at +-90 degrees.
constexpr btScalar MiddleAxisMax = SIMD_HALF_PI - btScalar(0.05);
// Joint-limit softness: share of the error corrected per step.
constexpr btScalar LimitErp = btScalar(0.8);

btScalar Radians(float degrees) { return btScalar(degrees) * SIMD_RADS_PER_DEG; }

// Columns x = axis, y = secondary axis made orthogonal, z = x cross y.
btMatrix3x3 AxisBasis(const Vector3& axis, const Vector3& secondary) {
    btVector3 x = ToBt(axis);
    // A zero axis falls back to x, since normalizing it would divide by zero.
    if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
    x.normalize();
    btVector3 y = ToBt(secondary);
    // Taking away the part along x leaves y at a right angle to it. Axis (0,0,1) with secondary
    // (1,0,1) gives y = (1,0,0) and z = (0,1,0).
    y -= x * x.dot(y);
    // A secondary axis that is zero or parallel to the axis leaves nothing, so any perpendicular
    // direction is used. btPlaneSpace1 needs x at unit length, as it is by now.
    if (y.length2() < 1e-12f) {
        btVector3 z;
        btPlaneSpace1(x, y, z);
    }
    y.normalize();
    btVector3 z = x.cross(y);
    // The constructor takes its values row by row, hence the interleaved order that makes x, y and
    // z columns.
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

// Limits in radians. Low above high means the axis is free, so code that narrows a range has to
// treat that case on its own.
struct AngularRange {
    btScalar low;
    btScalar high;
    btScalar span;  // for choosing the Euler order
};

AngularRange Range(JointMotion motion, btScalar low, btScalar high) {
    switch (motion) {
        case JointMotion::Locked: return {0, 0, 0};
        // Limits given the wrong way round are sorted here, because low above high would otherwise
        // free the axis.
        case JointMotion::Limited: return {btMin(low, high), btMax(low, high), btFabs(high - low)};
        case JointMotion::Free: break;
    }
    return {1, -1, TwoPi};  // low > high frees the axis
}

// A damper alone counts as a drive, and any drive on a configurable joint selects DrivenJoint over
// LimitJoint.
bool HasDrive(const JointDrive& d) { return d.positionSpring > 0.0f || d.positionDamper > 0.0f; }
bool HasDrive(const ConfigurableJointDef& def) { return HasDrive(def.angularXDrive) || HasDrive(def.angularYZDrive); }

// The middle axis of the Euler order must stay clear of +-90 degrees.
void KeepMiddleAxisClear(AngularRange& middle) {
    if (middle.low <= middle.high) {
        middle.low = btMax(middle.low, -MiddleAxisMax);
        middle.high = btMin(middle.high, MiddleAxisMax);
    } else {
        // A free axis cannot stay free in the middle. It becomes limited to about 87 degrees
        // either way.
        middle.low = -MiddleAxisMax;
        middle.high = MiddleAxisMax;
    }
}

// The owner's angular ranges in Bullet's sense: Bullet's x angle grows the
// other way round from the owner's, so the x limits are mirrored.
void AngularRanges(const ConfigurableJointDef& def, AngularRange& x, AngularRange& y, AngularRange& z) {
    // Mirroring swaps the ends as well as the signs: limits of -20 to 70 degrees become -70 to 20,
    // so the high limit is passed as the low one.
    x = Range(def.angularXMotion, -Radians(def.highAngularXLimit), -Radians(def.lowAngularXLimit));
    y = Range(def.angularYMotion, -Radians(def.angularYLimit), Radians(def.angularYLimit));
    z = Range(def.angularZMotion, -Radians(def.angularZLimit), Radians(def.angularZLimit));
    // The clamp leaves a free axis free, since its 1 and -1 both lie inside the range of pi.
    x.low = btMax(x.low, -SIMD_PI);
    x.high = btMin(x.high, SIMD_PI);
}

// A template because the two constraint classes are set up through the same method names. The
// ranges must already have their middle axis cleared.
template <class Six>
void SetLimits(Six& six, const ConfigurableJointDef& def, const AngularRange& x, const AngularRange& y,
               const AngularRange& z) {
    btVector3 linearLow, linearHigh;
    const JointMotion linear[3] = {def.xMotion, def.yMotion, def.zMotion};
    // A negative limit counts as 0, which holds the limited axes as firmly as locked ones.
    const btScalar limit = btMax(btScalar(0), btScalar(def.linearLimit));
    for (int i = 0; i < 3; ++i) {
        // The limited linear axes share one limit, applied to each on its own, so the reach is a
        // box and not a sphere. Range supplies 0..0 for locked axes and 1..-1 for free ones.
        AngularRange r = linear[i] == JointMotion::Limited ? AngularRange{-limit, limit, 0} : Range(linear[i], 0, 0);
        linearLow[i] = r.low;
        linearHigh[i] = r.high;
    }
    six.setLinearLowerLimit(linearLow);
    six.setLinearUpperLimit(linearHigh);
    six.setAngularLowerLimit(btVector3(x.low, y.low, z.low));
    six.setAngularUpperLimit(btVector3(x.high, y.high, z.high));
    for (int axis = 0; axis < 6; ++axis) six.setParam(BT_CONSTRAINT_STOP_ERP, LimitErp, axis);
}

// A joint without drives, on the constraint that solves only the rows it
// needs: a hanging puppet steps more than twice as fast with the same joint
// gaps. Its Euler order is XYZ, so y is the middle axis.
std::unique_ptr<btTypedConstraint> LimitJoint(const ConfigurableJointDef& def, btRigidBody& connected,
                                              btRigidBody& owner, const btTransform& frameConnected,
                                              const btTransform& frameOwner) {
    AngularRange x, y, z;
    AngularRanges(def, x, y, z);
    KeepMiddleAxisClear(y);
    auto six = std::make_unique<LimitConstraint>(connected, owner, frameConnected, frameOwner);
    SetLimits(*six, def, x, y, z);
    return six;
}

// The axis with the smallest range goes in the middle.
RotateOrder DrivenOrder(const AngularRange& x, const AngularRange& y, const AngularRange& z) {
    // Ties matter. Spans of 90, 40 and 40 degrees for x, y and z keep y in the middle, while 20,
    // 60 and 20 put z there. The x axis is chosen only when it is strictly the smallest.
    if (z.span < y.span && z.span <= x.span) return RO_XZY;
    if (x.span < y.span && x.span < z.span) return RO_YXZ;
    return RO_XYZ;
}

// A joint with drives keeps the spring variant, whose springs take the
// drives' units (N*m/rad, N*m*s/rad). The axis with the smallest range goes
// in the middle of its Euler order.
std::unique_ptr<btTypedConstraint> DrivenJoint(const ConfigurableJointDef& def, btRigidBody& connected,
                                               btRigidBody& owner, const btTransform& frameConnected,
                                               const btTransform& frameOwner) {
    AngularRange x, y, z;
    AngularRanges(def, x, y, z);
    const RotateOrder order = DrivenOrder(x, y, z);
    KeepMiddleAxisClear(order == RO_XZY ? z : order == RO_YXZ ? x
                                                              : y);
    // The order given here must be the one whose middle axis was just cleared, or the limits would
    // be narrowed on the wrong axis.
    auto six = std::make_unique<btGeneric6DofSpring2Constraint>(connected, owner, frameConnected, frameOwner, order);
    SetLimits(*six, def, x, y, z);
    auto drive = [&](int axis, const JointDrive& d) {
        // An axis without a drive gets no spring and is held by its limits alone.
        if (!HasDrive(d)) return;
        six->enableSpring(axis, true);
        six->setStiffness(axis, btMax(btScalar(0), btScalar(d.positionSpring)));
        six->setDamping(axis, btMax(btScalar(0), btScalar(d.positionDamper)));
        // Zero is the angle at which the two joint frames line up, so the spring pulls the owner
        // back to the captured pose.
        six->setEquilibriumPoint(axis, 0);
    };
    // Axes 0 to 2 are linear and 3 to 5 angular, in x, y, z order. The y and z axes share one
    // drive.
    drive(3, def.angularXDrive);
    drive(4, def.angularYZDrive);
    drive(5, def.angularYZDrive);
    return six;
}

}  // namespace

// Repeats the choices of LimitJoint and DrivenJoint for the projection, so a change to the Euler
// order or to the clamping there has to be made here as well, or projection would enforce other
// limits than the constraint does.
void ProjectionRanges(const ConfigurableJointDef& def, JointProjection& projection) {
    AngularRange ranges[3];
    AngularRanges(def, ranges[0], ranges[1], ranges[2]);
    // As LimitJoint and DrivenJoint build them: R = R(order[0]) R(order[1]) R(order[2]).
    const RotateOrder order = HasDrive(def) ? DrivenOrder(ranges[0], ranges[1], ranges[2]) : RO_XYZ;
    // The rows are XYZ, XZY and YXZ, and the entry at index 1 is the middle axis.
    const int axes[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}};
    const int* chosen = axes[order == RO_XZY ? 1 : order == RO_YXZ ? 2
                                                                   : 0];
    KeepMiddleAxisClear(ranges[chosen[1]]);
    for (int i = 0; i < 3; ++i) {
        // The order is listed by its place in the rotation product, but low and high are indexed
        // by axis: 0 is x whatever the order.
        projection.order[i] = chosen[i];
        projection.low[i] = ranges[i].low;
        projection.high[i] = ranges[i].high;
    }
}

const JointDef& BulletWorld::Common(const AnyJointDef& def) {
    // This compiles only while every definition in the variant derives from JointDef. The
    // reference points into the variant and lasts no longer than the definition held there.
    return std::visit([](const auto& d) -> const JointDef& { return d; }, def);
}

JointDef& BulletWorld::Common(AnyJointDef& def) {
    return std::visit([](auto& d) -> JointDef& { return d; }, def);
}

btRigidBody* BulletWorld::SideBody(BodyId id) const {
    BodyRecord* body = FindBody(id);
    // Null covers both a missing body and one that is out of the world. RebuildJoint leaves the
    // joint without a constraint in either case.
    return body && body->inWorld ? body->body.get() : nullptr;
}

btTransform BulletWorld::BulletFrame(BodyId id, const btTransform& engineFrame) const {
    BodyRecord* body = FindBody(id);
    // Bullet measures a body's frames from its centre of mass, the engine from the body's origin.
    // With the centre at (0, 0.4, 0), an anchor at (0, 1, 0) becomes (0, 0.6, 0). Without a body
    // the frame is in world space and stays as it is.
    return body ? Translation(-body->centerOfMass) * engineFrame : engineFrame;
}

JointId BulletWorld::AddJoint(JointKind kind, AnyJointDef def, const JointDef& common) {
    // Indexed by the kind's value, so the names must stay in the order of JointKind.
    const char* names[] = {"CreateSpringJoint", "CreateFixedJoint", "CreateConfigurableJoint", "CreateCharacterJoint"};
    const char* name = names[int(kind)];
    // An empty id passes this check, because it stands for the world on that side.
    if (common.body && !FindBody(common.body)) {
        Log::Error("PhysicsWorld::{}: body {} does not exist", name, common.body.value);
        return {};
    }
    if (common.connectedBody && !FindBody(common.connectedBody)) {
        Log::Error("PhysicsWorld::{}: connectedBody {} does not exist", name, common.connectedBody.value);
        return {};
    }
    if (common.body && common.body == common.connectedBody) {
        Log::Error("PhysicsWorld::{}: a body cannot be connected to itself (body {})", name, common.body.value);
        return {};
    }
    auto record = std::make_unique<JointRecord>();
    record->id = JointId{_joints.NextHandle()};
    record->kind = kind;
    record->def = std::move(def);
    JointRecord& joint = *record;
    _joints.Add(std::move(record));
    // Set before WakeJoined, so that the list of pairs is made again with the new joint in it.
    _jointPairsDirty = true;
    ComputeJointFrames(joint);
    // This may build nothing, for instance when both sides are static. The joint keeps its record
    // and its id all the same.
    RebuildJoint(joint);
    WakeJoined(joint);
    return joint.id;
}

JointId BulletWorld::CreateSpringJoint(const SpringJointDef& def) {
    SpringJointDef checked = def;
    // Written as negated comparisons so that NaN is caught too.
    if (!(def.maxDistance >= 0.0f) || !(def.minDistance >= 0.0f)) {
        Log::Error("PhysicsWorld::CreateSpringJoint: minDistance and maxDistance must be >= 0 (got {}, {}); using 0",
                   def.minDistance, def.maxDistance);
        // With 0 as the first argument, std::max returns 0 for NaN as well; swapping the arguments
        // would let NaN through.
        checked.minDistance = std::max(0.0f, def.minDistance);
        checked.maxDistance = std::max(0.0f, def.maxDistance);
    }
    return AddJoint(JointKind::Spring, checked, checked);
}

JointId BulletWorld::CreateFixedJoint(const FixedJointDef& def) { return AddJoint(JointKind::Fixed, def, def); }

JointId BulletWorld::CreateConfigurableJoint(const ConfigurableJointDef& def) {
    return AddJoint(JointKind::Configurable, def, def);
}

JointId BulletWorld::CreateCharacterJoint(const CharacterJointDef& def) {
    return AddJoint(JointKind::Character, def, def);
}

void BulletWorld::ComputeJointFrames(JointRecord& joint) {
    const JointDef& common = Common(joint.def);
    btMatrix3x3 basis = btMatrix3x3::getIdentity();
    if (auto* configurable = std::get_if<ConfigurableJointDef>(&joint.def))
        basis = AxisBasis(configurable->axis, configurable->secondaryAxis);
    else if (auto* character = std::get_if<CharacterJointDef>(&joint.def))
        basis = AxisBasis(character->axis, character->swingAxis);
    // The anchor and axes are in the owner's space and its basis is orthonormal, so the frame can
    // be inverted and combined as a rigid transform.
    joint.ownerFrame = btTransform(basis, ToBt(common.anchor));

    BodyRecord* owner = FindBody(common.body);
    btTransform ownerWorld = (owner ? BodyWorldTransform(*owner) : ToBt(common.ownerPosition, common.ownerRotation)) *
                             joint.ownerFrame;
    BodyRecord* connected = FindBody(common.connectedBody);
    // The rest pose is the owner's pose as seen from the connected body, so the frame does not
    // depend on where the bodies are now. It needs both bodies; otherwise the current poses are
    // used.
    if (connected && owner && common.useRestPose) {
        joint.connectedFrame = ToBt(common.restPosition, common.restRotation) * joint.ownerFrame;
        if (!common.autoConfigureConnectedAnchor) joint.connectedFrame.setOrigin(ToBt(common.connectedAnchor));
    } else if (connected) {
        btTransform inverse = BodyWorldTransform(*connected).inverse();
        // Both frames coincide in the world at this moment, which makes the current pose the
        // joint's zero. An owner at (0,2,0) with anchor (0,1,0), joined to an unrotated body at
        // (0,5,0), gives a connected origin of (0,-2,0).
        joint.connectedFrame = inverse * ownerWorld;
        // A given anchor replaces only the position and leaves the rotation captured above, so the
        // joint may start with a gap that the solver then closes.
        if (!common.autoConfigureConnectedAnchor) joint.connectedFrame.setOrigin(ToBt(common.connectedAnchor));
    } else {
        // With no connected body, this frame and a given connectedAnchor are in world space.
        joint.connectedFrame = ownerWorld;
        if (!common.autoConfigureConnectedAnchor) joint.connectedFrame.setOrigin(ToBt(common.connectedAnchor));
    }
}

void BulletWorld::RemoveConstraint(JointRecord& joint) {
    if (!joint.constraint) return;
    _projectionDirty = true;
    // The world keeps a bare pointer, so the constraint has to be taken out before it is
    // destroyed.
    _world->removeConstraint(joint.constraint.get());
    joint.constraint.reset();
}

void BulletWorld::RebuildJoint(JointRecord& joint) {
    // The old constraint goes first, so each early return below leaves the joint with none.
    RemoveConstraint(joint);
    if (joint.broken) return;
    const JointDef& common = Common(joint.def);
    // A side without a body uses Bullet's shared fixed body, which rests at the origin, so frames
    // on that side are world frames.
    btRigidBody* owner = common.body ? SideBody(common.body) : &btTypedConstraint::getFixedBody();
    btRigidBody* connected = common.connectedBody ? SideBody(common.connectedBody) : &btTypedConstraint::getFixedBody();
    if (!owner || !connected) return;  // a side is disabled or gone
    // Neither side could be moved by a constraint, so none is made.
    if (owner->isStaticOrKinematicObject() && connected->isStaticOrKinematicObject()) return;

    // The fixed body has no pose of its own, so the owner's stored pose is folded into the frame
    // instead.
    const btTransform ownerPose = common.body ? btTransform::getIdentity() : ToBt(common.ownerPosition, common.ownerRotation);
    const btTransform frameOwner = BulletFrame(common.body, ownerPose * joint.ownerFrame);
    const btTransform frameConnected = BulletFrame(common.connectedBody, joint.connectedFrame);

    std::unique_ptr<btTypedConstraint> constraint;
    btTransform projectionFrameConnected = frameConnected;
    switch (joint.kind) {
        case JointKind::Spring: {
            const auto& def = std::get<SpringJointDef>(joint.def);
            // A rope with nothing on its far end, or with no spring left, lets go entirely.
            if (!common.connectedBody || (def.spring <= 0.0f && def.damper <= 0.0f)) return;
            auto rope = std::make_unique<RopeConstraint>(*owner, *connected, frameOwner.getOrigin(),
                                                         frameConnected.getOrigin());
            rope->SetSpring(def.spring, def.damper, def.minDistance, def.maxDistance);
            constraint = std::move(rope);
            break;
        }
        case JointKind::Fixed: {
            auto weld = std::make_unique<btFixedConstraint>(*connected, *owner, frameConnected, frameOwner);
            for (int axis = 0; axis < 6; ++axis) weld->setParam(BT_CONSTRAINT_STOP_ERP, LimitErp, axis);
            constraint = std::move(weld);
            break;
        }
        case JointKind::Configurable: {
            const auto& def = std::get<ConfigurableJointDef>(joint.def);
            constraint = HasDrive(def) ? DrivenJoint(def, *connected, *owner, frameConnected, frameOwner)
                                       : LimitJoint(def, *connected, *owner, frameConnected, frameOwner);
            break;
        }
        case JointKind::Character: {
            const auto& def = std::get<CharacterJointDef>(joint.def);
            const btScalar low = Radians(std::min(def.lowTwistLimit, def.highTwistLimit));
            const btScalar high = Radians(std::max(def.lowTwistLimit, def.highTwistLimit));
            // Bullet's twist span is symmetric: centre it between the two limits.
            btTransform centred = frameConnected * btTransform(btQuaternion(btVector3(1, 0, 0), (low + high) / 2));
            auto cone = std::make_unique<btConeTwistConstraint>(*connected, *owner, centred, frameOwner);
            // Projection has to use the turned frame too, or its twist would be measured from
            // another zero than the constraint's.
            projectionFrameConnected = centred;
            // Bullet's first swing span is about z and its second about y. The frame's y is the
            // swing axis, so swing1Limit goes second.
            cone->setLimit(Radians(std::max(0.0f, def.swing2Limit)), Radians(std::max(0.0f, def.swing1Limit)),
                           (high - low) / 2);
            constraint = std::move(cone);
            break;
        }
    }
    // Bullet compares impulses, so the force is multiplied by the step: 500 N at 0.02 s breaks at
    // 10 N*s. An infinite force keeps Bullet's default threshold, which is infinite as well.
    if (std::isfinite(common.breakForce)) constraint->setBreakingImpulseThreshold(common.breakForce * _def.fixedStep);
    // Rigid joints run the last sweeps alone, so they close what the soft ropes left open.
    const int iterations = joint.kind == JointKind::Spring ? _def.ropeIterations : _def.jointIterations;
    // The maximum keeps a joint from getting fewer iterations than the world's own setting.
    constraint->setOverrideNumSolverIterations(std::max(_def.solverIterations, iterations));
    constraint->setUserConstraintId(int(joint.id.value));
    // Bullet's flag asks whether to disable collision between the two bodies, hence the negation.
    _world->addConstraint(constraint.get(), !common.enableCollision);
    joint.constraint = std::move(constraint);
    PlanProjection(joint, projectionFrameConnected, frameOwner);
    _projectionDirty = true;
}

void BulletWorld::RefreshJointsOf(BodyId body) {
    for (auto& joint : _joints) {
        if (!joint) continue;
        const JointDef& common = Common(joint->def);
        // A full rebuild covers each case: it drops the constraint when the body has left the
        // world and makes a new one when it is back.
        if (common.body == body || common.connectedBody == body) RebuildJoint(*joint);
    }
}

// Every body joined to the start through any chain of joints, found on the
// joints' body pairs (listed again only after joints come, go or change
// sides) with a stamp per body instead of a search: rope anchors that move
// every frame wake their puppet every frame.
void BulletWorld::WakeIsland(BodyId start) {
    BodyRecord* first = FindBody(start);
    if (!first) return;
    if (_jointPairsDirty) {
        _jointPairsDirty = false;
        _jointPairs.clear();
        for (const auto& joint : _joints) {
            const JointDef& common = Common(joint->def);
            _jointPairs.emplace_back(common.body.value, common.connectedBody.value);
        }
    }
    // The stamp lives on the body record: handles grow without end over a
    // long run, so nothing here may be sized by them.
    const uint64_t stamp = ++_islandStamp;
    // A member, so that its memory is reused between calls. It serves as both the queue and the
    // list of bodies reached.
    std::vector<uint32_t>& island = _islandQueue;
    island.assign(1, start.value);
    first->islandStamp = stamp;
    // Walked by index, and with each id copied out, because push_back may move the vector's
    // storage during the loop.
    for (size_t next = 0; next < island.size(); ++next) {
        const uint32_t node = island[next];
        BodyRecord* body = FindBody(node);
        // Kinematic bodies and bodies out of the world are not activated, but the search still
        // goes on through their joints.
        if (body && body->inWorld && !body->def.isKinematic) body->body->activate(true);
        for (const auto& [owner, connected] : _jointPairs) {
            // Zero means that the pair does not touch this body or that its other side is the
            // world. Skipping the world keeps two puppets hung from it apart: with pairs (1,2),
            // (2,3) and (4,0), starting at 1 wakes 1, 2 and 3 but not 4.
            const uint32_t other = owner == node ? connected : connected == node ? owner
                                                                                 : 0;
            if (!other) continue;
            BodyRecord* reached = FindBody(other);
            if (reached && reached->islandStamp != stamp) {
                reached->islandStamp = stamp;
                island.push_back(other);
            }
        }
    }
}

void BulletWorld::WakeJoined(JointRecord& joint) {
    const JointDef& common = Common(joint.def);
    // Both sides are started because either may be the world, and then that call returns at once.
    WakeIsland(common.body);
    WakeIsland(common.connectedBody);
}

void BulletWorld::DestroyJoint(JointId id) {
    JointRecord* joint = FindJoint(id);
    if (!joint) return;
    // Waking comes first, while the pairs still include this joint. Bodies asleep on it would
    // otherwise stay hanging once it is gone.
    WakeJoined(*joint);
    RemoveConstraint(*joint);
    _joints.Take(id.value);
    _jointPairsDirty = true;
}

JointKind BulletWorld::GetJointKind(JointId id) const {
    JointRecord* joint = FindJoint(id);
    // An unknown id also reads as Spring.
    return joint ? joint->kind : JointKind::Spring;
}

void BulletWorld::SetSpringJoint(JointId id, const SpringJointDef& def) {
    JointRecord* joint = FindJoint(id);
    if (!joint || joint->kind != JointKind::Spring) return;
    if ((def.body && !FindBody(def.body)) || (def.connectedBody && !FindBody(def.connectedBody))) {
        Log::Error("PhysicsWorld::SetSpringJoint: joint {} names a body that does not exist", id.value);
        return;
    }
    // Woken once with the old sides and again at the end with the new ones, so that bodies the
    // joint lets go of start moving too.
    WakeJoined(*joint);
    joint->def = def;
    _jointPairsDirty = true;
    // Taken after the assignment, so the clamping applies to the new definition.
    auto& stored = std::get<SpringJointDef>(joint->def);
    stored.minDistance = std::max(0.0f, def.minDistance);
    stored.maxDistance = std::max(0.0f, def.maxDistance);
    // Setting a spring joint again revives a broken one. This has to come before RebuildJoint,
    // which builds nothing for a broken joint.
    joint->broken = false;
    ComputeJointFrames(*joint);
    RebuildJoint(*joint);
    WakeJoined(*joint);
}

bool BulletWorld::GetSpringJoint(JointId id, SpringJointDef& out) const {
    JointRecord* joint = FindJoint(id);
    if (!joint || joint->kind != JointKind::Spring) return false;
    // These are the stored values, with the distances already clamped. When the result is false,
    // out is left as it was.
    out = std::get<SpringJointDef>(joint->def);
    return true;
}

bool BulletWorld::GetConfigurableJoint(JointId id, ConfigurableJointDef& out) const {
    JointRecord* joint = FindJoint(id);
    if (!joint || joint->kind != JointKind::Configurable) return false;
    out = std::get<ConfigurableJointDef>(joint->def);
    return true;
}

bool BulletWorld::GetCharacterJoint(JointId id, CharacterJointDef& out) const {
    JointRecord* joint = FindJoint(id);
    if (!joint || joint->kind != JointKind::Character) return false;
    out = std::get<CharacterJointDef>(joint->def);
    return true;
}

void BulletWorld::SetConnectedBody(JointId id, BodyId connectedBody) {
    JointRecord* joint = FindJoint(id);
    if (!joint) return;
    JointDef& common = Common(joint->def);
    // An empty id is accepted and ties the joint to the world.
    if (connectedBody && (!FindBody(connectedBody) || connectedBody == common.body)) {
        Log::Error("PhysicsWorld::SetConnectedBody: joint {} cannot connect to body {}", id.value, connectedBody.value);
        return;
    }
    WakeJoined(*joint);
    common.connectedBody = connectedBody;
    _jointPairsDirty = true;
    // The frames are captured anew from the present poses or the rest pose. A broken joint stays
    // broken here, so the rebuild gives it no constraint.
    ComputeJointFrames(*joint);
    RebuildJoint(*joint);
    WakeJoined(*joint);
}

void BulletWorld::SetJointOwnerPose(JointId id, const Vector3& position, const Quaternion& rotation) {
    JointRecord* joint = FindJoint(id);
    if (!joint) return;
    JointDef& common = Common(joint->def);
    if (common.body) return;  // the owner's body carries the anchor
    // An unchanged pose returns before the wake below, so a resting puppet on a still anchor can
    // fall asleep.
    if (common.ownerPosition == position && common.ownerRotation == rotation) return;
    common.ownerPosition = position;
    common.ownerRotation = rotation;
    // The pose is stored by now, and the next rebuild will use it.
    if (!joint->constraint) return;
    // Only the owner's frame moves. The connected frame stays as captured, and that is what makes
    // the joint pull the connected body after the new pose.
    const btTransform frameOwner = ToBt(position, rotation) * joint->ownerFrame;
    const btTransform frameConnected = BulletFrame(common.connectedBody, joint->connectedFrame);
    // Projection keeps its own copy of the owner's frame, which has to move along with the
    // constraint's.
    joint->projection.frameB = frameOwner;
    switch (joint->kind) {
        case JointKind::Spring:
            // The rope is built with the owner as its first body, so here the owner's pivot is A,
            // unlike in the other joints.
            static_cast<RopeConstraint*>(joint->constraint.get())->SetPivotA(frameOwner.getOrigin());
            break;
        case JointKind::Fixed:
            // btFixedConstraint derives from this class, which makes the static cast valid.
            static_cast<btGeneric6DofSpring2Constraint*>(joint->constraint.get())->setFrames(frameConnected, frameOwner);
            break;
        case JointKind::Configurable:
            // A configurable joint holds one of two unrelated classes, depending on whether it has
            // drives, so the type is asked at run time.
            if (auto* driven = dynamic_cast<btGeneric6DofSpring2Constraint*>(joint->constraint.get()))
                driven->setFrames(frameConnected, frameOwner);
            else
                static_cast<LimitConstraint*>(joint->constraint.get())->setFrames(frameConnected, frameOwner);
            break;
        case JointKind::Character: {
            RebuildJoint(*joint);  // the twist-centred frame is rebuilt with it
            break;
        }
    }
    // The owner side has no body here, so only the connected side needs waking.
    WakeIsland(common.connectedBody);
}

bool BulletWorld::IsJointBroken(JointId id) const {
    JointRecord* joint = FindJoint(id);
    return joint && joint->broken;
}

Vector3 BulletWorld::GetJointAnchorWorld(JointId id) const {
    JointRecord* joint = FindJoint(id);
    if (!joint) return Vector3(0.0f);
    const JointDef& common = Common(joint->def);
    BodyRecord* owner = FindBody(common.body);
    btTransform pose = owner ? BodyWorldTransform(*owner) : ToBt(common.ownerPosition, common.ownerRotation);
    // The stored frame is relative to the body's origin and needs no shift by the centre of mass.
    // BulletFrame adds that for Bullet alone.
    return FromBt(pose * joint->ownerFrame.getOrigin());
}

Vector3 BulletWorld::GetJointConnectedAnchorWorld(JointId id) const {
    JointRecord* joint = FindJoint(id);
    if (!joint) return Vector3(0.0f);
    BodyRecord* connected = FindBody(Common(joint->def).connectedBody);
    btVector3 local = joint->connectedFrame.getOrigin();
    // Without a connected body the stored origin is already a world position.
    return FromBt(connected ? BodyWorldTransform(*connected) * local : local);
}

uint64_t BulletWorld::GetJointUserData(JointId id) const {
    JointRecord* joint = FindJoint(id);
    return joint ? Common(joint->def).userData : 0;
}

}  // namespace Engine::BulletPhysics
