// Joint projection and the angular speed bound, both run inside Bullet's step
// around the bodies' move (BulletWorld.cpp hooks them in).
//
// The sequential solver leaves a joint open wherever the rest of the scene
// pulls harder than its sweeps can close: a limb between two ropes, a limb
// whirling faster than a step can follow. Projection then moves the joint's
// far side (as seen from the body that holds the tree) back onto it and takes
// out the velocity that would open it again. Parents go before children, so
// a chain closes from the held body outward in one pass.
#include "engine/physics/bullet/BulletWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Engine::BulletPhysics {

namespace {

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

btMatrix3x3 AxisRotation(int axis, btScalar angle) {
    btVector3 unit(0, 0, 0);
    unit[axis] = 1;
    return btMatrix3x3(btQuaternion(unit, angle));
}

// Angles (a, b, c) about the axes order[0..2] with R = R0(a) R1(b) R2(c),
// the decomposition the 6-DOF joints measure their limits in; each angle
// lands at its axis' index.
//
// An axis locked at 0 is past its lock whenever the sine its angle comes
// from is not zero, and is then clamped to the lock whatever the angle: it
// gets the lock's value without the trigonometry (a hinge's two locked axes
// are most of the joints outside their limits).
// `past` flags the axes so clamped.
btVector3 EulerAngles(const btMatrix3x3& r, const JointProjection& p, bool past[3]) {
    const int i = p.order[0], j = p.order[1], k = p.order[2];
    const btScalar s = (j - i + 3) % 3 == 1 ? btScalar(1) : btScalar(-1);  // cyclic order or not
    btVector3 angles;
    auto angle = [&](int axis, btScalar sine, auto exact) {
        past[axis] = p.low[axis] == 0 && p.high[axis] == 0 && sine != 0;
        angles[axis] = past[axis] ? p.high[axis] : exact();
    };
    const btScalar middle = btClamped(s * r[i][k], btScalar(-1), btScalar(1));
    angle(j, middle, [&] { return btAsin(middle); });
    angle(i, -s * r[j][k], [&] { return btAtan2(-s * r[j][k], r[k][k]); });
    angle(k, -s * r[i][j], [&] { return btAtan2(-s * r[i][j], r[i][i]); });
    return angles;
}

// The turn about an axis by an angle; an angle clamped to an end of the
// axis' range takes the turn the plan made for that end (the same bits).
// The bits of a float (the web build's standard library has no std::bit_cast).
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

btMatrix3x3 AxisTurn(const JointProjection& p, int axis, btScalar angle) {
    const uint32_t bits = Bits(angle);
    if (bits == Bits(p.low[axis])) return p.lowTurn[axis];
    if (bits == Bits(p.high[axis])) return p.highTurn[axis];
    return AxisRotation(axis, angle);
}

btMatrix3x3 FromEulerAngles(const JointProjection& p, const btVector3& angles) {
    const int* order = p.order;
    return AxisTurn(p, order[0], angles[order[0]]) * AxisTurn(p, order[1], angles[order[1]]) *
           AxisTurn(p, order[2], angles[order[2]]);
}

// Angle in [-pi, pi] of a rotation about a unit axis, from its quaternion.
btScalar SignedAngle(const btQuaternion& q, btVector3& axis) {
    btVector3 v(q.x(), q.y(), q.z());
    const btScalar s = v.length();
    if (s < btScalar(1e-9)) {
        axis = btVector3(1, 0, 0);
        return 0;
    }
    axis = v / s;
    btScalar angle = 2 * btAtan2(s, q.w());
    if (angle > SIMD_PI) angle -= SIMD_2_PI;
    return angle;
}

// The turn of `q` as ProjectJoint judges it (SignedAngle, then the axis
// turned so that the angle is positive) without the atan2 where the
// tangent of half the angle tells: whether it is past Tiny and past the
// projection angle. False when too near either, or near half a turn.
constexpr btScalar Tiny = btScalar(1e-5);

bool QuickTurn(const btQuaternion& q, const JointProjection& p, btVector3& axis, bool& pastTiny, bool& pastAngle) {
    const btVector3 v(q.x(), q.y(), q.z());
    const btScalar s = v.length();
    const btScalar w = btFabs(q.w());
    if (s < btScalar(1e-9) || !(w > s * btScalar(0.01))) return false;
    const btScalar t = s / w;  // tan of half the angle
    auto past = [t](btScalar tanHalf, bool& result) {
        result = t > tanHalf;
        return t > tanHalf * btScalar(1.001) || t < tanHalf * btScalar(0.999);
    };
    if (!past(p.tanHalfTiny, pastTiny)) return false;
    if (pastTiny && !(p.tanHalfAngle >= 0 && past(p.tanHalfAngle, pastAngle))) return false;
    axis = v / s;
    if (q.w() < 0) axis = -axis;
    return true;
}

// The nearer end of [low, high] on the circle for an angle outside it, as
// the limits themselves judge it.
btScalar ClampOnCircle(btScalar angle, btScalar low, btScalar high) {
    if (angle >= low && angle <= high) return angle;
    const btScalar toLow = btFabs(btNormalizeAngle(angle - low));
    const btScalar toHigh = btFabs(btNormalizeAngle(angle - high));
    return toLow < toHigh ? low : high;
}

// The nearest relative rotation (B in A) that the joint's angular limits
// allow; false when the rotation is within them already (the common case,
// kept cheap).
bool AllowedRotation(const JointProjection& p, const btMatrix3x3& relative, btMatrix3x3& allowed) {
    if (!p.cone) {
        // The 6-DOF joints' angles compose the inverse of B in A.
        bool past[3];
        btVector3 angles = EulerAngles(relative.transpose(), p, past);
        bool inside = !past[0] && !past[1] && !past[2];
        for (int axis = 0; axis < 3; ++axis) {
            if (past[axis] || p.low[axis] > p.high[axis] ||
                (angles[axis] >= p.low[axis] && angles[axis] <= p.high[axis]))
                continue;
            angles[axis] = ClampOnCircle(angles[axis], p.low[axis], p.high[axis]);
            inside = false;
        }
        if (inside) return false;
        allowed = FromEulerAngles(p, angles).transpose();
        return true;
    }
    // Twist about x, and the swing that tilts x, clamped each on its own.
    btQuaternion q;
    relative.getRotation(q);
    btQuaternion twist(q.x(), 0, 0, q.w());
    twist = twist.length2() > btScalar(1e-12) ? twist.normalized() : btQuaternion::getIdentity();
    const btQuaternion swing = q * twist.inverse();
    btVector3 axis;
    const btScalar twistAngle = SignedAngle(twist, axis) * (axis.x() < 0 ? -1 : 1);
    const btScalar clampedTwist = btClamped(twistAngle, -p.twistSpan, p.twistSpan);
    btVector3 swingAxis;
    const btScalar swingAngle = SignedAngle(swing, swingAxis);
    btScalar y = swingAxis.y() * swingAngle, z = swingAxis.z() * swingAngle;
    const btScalar tiny = btScalar(1e-6);
    if (p.swingSpanY < tiny) y = 0;
    if (p.swingSpanZ < tiny) z = 0;
    const btScalar ry = p.swingSpanY < tiny ? 0 : y / p.swingSpanY, rz = p.swingSpanZ < tiny ? 0 : z / p.swingSpanZ;
    const btScalar outside = ry * ry + rz * rz;
    if (outside > 1) {
        const btScalar shrink = 1 / btSqrt(outside);
        y *= shrink;
        z *= shrink;
    }
    const btVector3 allowedSwing(0, y, z);
    const btScalar swingLength = allowedSwing.length();
    const btQuaternion swingPart =
        swingLength > tiny ? btQuaternion(allowedSwing / swingLength, swingLength) : btQuaternion::getIdentity();
    allowed = btMatrix3x3(swingPart * btQuaternion(btVector3(1, 0, 0), clampedTwist));
    return true;
}

btVector3 PointVelocity(const btRigidBody& body, const btVector3& point) {
    return body.getLinearVelocity() + body.getAngularVelocity().cross(point - body.getCenterOfMassPosition());
}

// The trigonometry-free test. Most joints sit well inside their limits, or
// so close to them that projection leaves them alone; telling those apart
// from the others with a few products instead of the Euler angles' asin and
// atan2 keeps the pass cheap. Every decision it makes is one the exact code
// would make too: it answers only with a margin far above the rounding of
// either, and hands anything closer to the exact code.
constexpr btScalar QuickMargin = btScalar(1e-4);  // sin of the margin kept from a limit
constexpr btScalar Unknown = SIMD_INFINITY;

// Upper bound of the angle (rad) between an angle and the nearer end of its
// range, 0 when the angle is inside the range by the margin. For the angle
// of the direction (x, y): cross products with the ends' directions give the
// sines of its distances to them.
btScalar CircleExcess(const JointProjection& p, int axis, btScalar x, btScalar y) {
    const btScalar low = p.low[axis], high = p.high[axis];
    if (low > high) return 0;                                           // free
    const btScalar fromLow = p.cosLow[axis] * y - p.sinLow[axis] * x;   // |v| sin(angle - low)
    const btScalar toHigh = p.sinHigh[axis] * x - p.cosHigh[axis] * y;  // |v| sin(high - angle)
    const btScalar margin = QuickMargin * (btFabs(x) + btFabs(y));      // >= margin |v|
    if (high - low <= SIMD_PI ? fromLow > margin && toHigh > margin : fromLow > margin || toHigh > margin) return 0;
    // Near or past an end, within 90 degrees of it: the distance is asin of
    // its sine r, below r / sqrt(1 - r^2).
    const btScalar length2 = x * x + y * y;
    btScalar bound = Unknown;
    if (p.cosLow[axis] * x + p.sinLow[axis] * y > 0 && fromLow * fromLow < length2)
        bound = btFabs(fromLow) / btSqrt(length2 - fromLow * fromLow);
    if (p.cosHigh[axis] * x + p.sinHigh[axis] * y > 0 && toHigh * toHigh < length2)
        bound = btMin(bound, btFabs(toHigh) / btSqrt(length2 - toHigh * toHigh));
    return bound;
}

// The same for the middle axis, whose angle is asin(sine): between two
// sines asin climbs at most 1 / sqrt(1 - m^2) times as fast as its argument,
// m the larger of them.
btScalar MiddleExcess(const JointProjection& p, int axis, btScalar sine) {
    const btScalar low = p.low[axis], high = p.high[axis];
    if (low > high) return 0;
    if (sine > p.sinLow[axis] + QuickMargin && sine < p.sinHigh[axis] - QuickMargin) return 0;
    auto distance = [sine](btScalar end) {
        const btScalar larger = btMax(btFabs(sine), btFabs(end));
        return larger < btScalar(0.999) ? btFabs(sine - end) / btSqrt(1 - larger * larger) : Unknown;
    };
    return btMin(distance(p.sinLow[axis]), distance(p.sinHigh[axis]));
}

// Upper bound of the angle between the relative rotation (B in A) and the
// nearest one the Euler limits allow: the sum of the angles' excesses, since
// each turn of the product moves it by no more than its own angle. Unknown
// when the middle angle comes near 90 degrees (the other two are then
// ill-conditioned) or an end is far.
btScalar QuickRotationExcess(const JointProjection& p, const btMatrix3x3& relative) {
    const int i = p.order[0], j = p.order[1], k = p.order[2];
    const btScalar s = (j - i + 3) % 3 == 1 ? btScalar(1) : btScalar(-1);
    // The entries of relative.transpose() that EulerAngles reads.
    auto r = [&relative](int row, int column) { return relative[column][row]; };
    const btScalar sine = s * r(i, k);
    if (btFabs(sine) > btScalar(0.9)) return Unknown;
    btScalar excess = MiddleExcess(p, j, sine);
    if (excess == Unknown) return Unknown;
    excess += CircleExcess(p, i, r(k, k), -s * r(j, k));
    if (excess == Unknown) return Unknown;
    return excess + CircleExcess(p, k, r(i, i), -s * r(i, j));
}

// The ends of the Euler ranges as directions, for the quick test, which
// needs the middle axis' ends within +-90 degrees.
void PlanQuickTest(JointProjection& p) {
    p.tanHalfTiny = btTan(Tiny / 2);
    p.tanHalfAngle = p.angle < 3 ? btTan(p.angle / 2) : btScalar(-1);
    for (int axis = 0; axis < 3; ++axis) {
        p.lowTurn[axis] = AxisRotation(axis, p.low[axis]);
        p.highTurn[axis] = AxisRotation(axis, p.high[axis]);
        p.cosLow[axis] = btCos(p.low[axis]);
        p.sinLow[axis] = btSin(p.low[axis]);
        p.cosHigh[axis] = btCos(p.high[axis]);
        p.sinHigh[axis] = btSin(p.high[axis]);
    }
    const int middle = p.order[1];
    p.quick = p.rotation && !p.cone &&
              (p.low[middle] > p.high[middle] || (p.low[middle] >= -SIMD_HALF_PI && p.high[middle] <= SIMD_HALF_PI));
}

}  // namespace

void BulletWorld::PlanProjection(JointRecord& joint, const btTransform& frameConnected, const btTransform& frameOwner) {
    JointProjection& p = joint.projection;
    p = JointProjection{};
    p.frameA = frameConnected;
    p.frameB = frameOwner;
    PlanJointLimits(joint);
    PlanQuickTest(p);
}

void BulletWorld::PlanJointLimits(JointRecord& joint) {
    JointProjection& p = joint.projection;
    auto angles = [&p](float distance, float degrees) {
        p.distance = btMax(btScalar(0), btScalar(distance));
        p.angle = btMax(btScalar(0), btScalar(degrees) * SIMD_RADS_PER_DEG);
    };
    switch (joint.kind) {
        case JointKind::Spring:
            return;  // ropes stretch by design
        case JointKind::Fixed: {
            const auto& def = std::get<FixedJointDef>(joint.def);
            p.enabled = p.rotation = true;
            angles(def.projectionDistance, def.projectionAngle);
            return;  // every axis locked, Euler order XYZ
        }
        case JointKind::Configurable: {
            const auto& def = std::get<ConfigurableJointDef>(joint.def);
            p.enabled = def.projectionMode == JointProjectionMode::PositionAndRotation;
            p.rotation = p.enabled;
            angles(def.projectionDistance, def.projectionAngle);
            p.linear[0] = def.xMotion;
            p.linear[1] = def.yMotion;
            p.linear[2] = def.zMotion;
            p.linearLimit = btMax(btScalar(0), btScalar(def.linearLimit));
            ProjectionRanges(def, p);
            return;
        }
        case JointKind::Character: {
            const auto& def = std::get<CharacterJointDef>(joint.def);
            p.enabled = def.enableProjection;
            p.rotation = p.enabled;
            angles(def.projectionDistance, def.projectionAngle);
            p.cone = true;
            p.twistSpan = btFabs(btScalar(def.highTwistLimit - def.lowTwistLimit)) * SIMD_RADS_PER_DEG / 2;
            p.swingSpanY = btMax(btScalar(0), btScalar(def.swing1Limit) * SIMD_RADS_PER_DEG);
            p.swingSpanZ = btMax(btScalar(0), btScalar(def.swing2Limit) * SIMD_RADS_PER_DEG);
            return;
        }
    }
}

// The joint trees: a world or kinematic side holds its tree; a tree without
// one is held at its heaviest body, the trunk that every rope on it pulls
// through the joints. (Held at a roped limb instead, the trunk follows the
// limb's rope by projection alone: measured on the levels, more joints open
// and more swings go wild.) Joints that close a loop are left to the solver.
void BulletWorld::OrderProjection() {
    _projectionDirty = false;
    _projectionOrder.clear();
    struct Edge {
        JointRecord* joint;
        uint32_t owner, connected;  // body handles, 0 for the world
    };
    // A world without projecting joints (most tests and tools) allocates nothing here.
    const bool any = std::any_of(_joints.begin(), _joints.end(), [](const auto& joint) {
        return joint && joint->constraint && joint->projection.enabled;
    });
    if (!any) return;
    std::vector<Edge> edges;
    for (auto& joint : _joints) {
        if (!joint || !joint->constraint || joint->kind == JointKind::Spring) continue;
        const JointDef& common = Common(joint->def);
        edges.push_back({joint, common.body.value, common.connectedBody.value});
    }
    // The bodies the joints name, in handle order, marked by their place
    // there: a long run has given out many more handles than live here.
    std::vector<uint32_t> named;
    for (const Edge& e : edges) named.insert(named.end(), {e.owner, e.connected});
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    auto at = [&named](uint32_t node) {
        return size_t(std::lower_bound(named.begin(), named.end(), node) - named.begin());
    };
    const size_t nodes = named.size();
    auto movable = [this](uint32_t node) {
        const BodyRecord* body = FindBody(node);
        return body && body->inWorld && !body->def.isKinematic;
    };
    std::vector<char> visited(nodes, 0);
    std::vector<uint32_t> queue;
    auto grow = [&](size_t from) {
        for (size_t next = from; next < queue.size(); ++next) {
            const uint32_t node = queue[next];
            for (const Edge& e : edges) {
                const bool fromConnected = e.connected == node && e.owner != node;
                if (!fromConnected && e.owner != node) continue;
                const uint32_t other = fromConnected ? e.owner : e.connected;
                if (visited[at(other)] || !movable(other)) continue;
                visited[at(other)] = 1;
                queue.push_back(other);
                if (e.joint->projection.enabled)
                    _projectionOrder.push_back({e.joint->constraint.get(), &e.joint->projection, fromConnected});
            }
        }
    };
    // Trees held by the world or a kinematic body first.
    for (uint32_t node : named)
        if (!movable(node)) {
            visited[at(node)] = 1;
            queue.push_back(node);
        }
    grow(0);
    // Then each free tree from its heaviest body.
    std::vector<uint32_t> members;
    for (const Edge& e : edges) {
        const uint32_t start = movable(e.owner) && !visited[at(e.owner)] ? e.owner : e.connected;
        if (visited[at(start)] || !movable(start)) continue;
        members.assign(1, start);
        std::vector<char> seen(nodes, 0);
        seen[at(start)] = 1;
        for (size_t next = 0; next < members.size(); ++next)
            for (const Edge& f : edges) {
                const uint32_t node = members[next];
                if (f.owner != node && f.connected != node) continue;
                const uint32_t other = f.owner == node ? f.connected : f.owner;
                if (!seen[at(other)] && movable(other)) {
                    seen[at(other)] = 1;
                    members.push_back(other);
                }
            }
        std::sort(members.begin(), members.end());
        uint32_t root = members.front();
        for (uint32_t m : members) {
            if (FindBody(m)->def.mass > FindBody(root)->def.mass) root = m;
        }
        visited[at(root)] = 1;
        const size_t from = queue.size();
        queue.push_back(root);
        grow(from);
    }
}

void BulletWorld::ProjectJoint(btTypedConstraint& constraint, const JointProjection& p, bool moveOwner) {
    if (!constraint.isEnabled()) return;
    btRigidBody& a = constraint.getRigidBodyA();
    btRigidBody& b = constraint.getRigidBodyB();
    btRigidBody& child = moveOwner ? b : a;
    const btRigidBody& parent = moveOwner ? a : b;
    if (child.isStaticOrKinematicObject() || child.getActivationState() == ISLAND_SLEEPING) return;

    btTransform moved = child.getCenterOfMassTransform();
    btTransform ta = a.getCenterOfMassTransform() * p.frameA;
    btTransform tb = b.getCenterOfMassTransform() * p.frameB;
    if (!Finite(ta.getOrigin()) || !Finite(tb.getOrigin())) return;
    bool changed = false, placed = false;
    btVector3 linear = child.getLinearVelocity();
    btVector3 angular = child.getAngularVelocity();

    // Past the projection distance or angle the child is moved back; past the
    // joint at all, its velocity that opens the joint further is taken out.
    // That is the drift a solver short of convergence leaves in a limb pulled
    // against its joint: without it a stretched puppet never comes to rest.
    btMatrix3x3 allowed;
    btMatrix3x3 relative;
    // Within three quarters of Tiny of the limits the exact rotation work
    // below ends with nothing to do: the angle it measures exceeds the bound
    // by its rounding only, well below the last quarter (by 2.4e-7 rad at
    // most over every joint of every level's validation).
    if (p.rotation) relative = ta.getBasis().transpose() * tb.getBasis();
    if (p.rotation && !(p.quick && QuickRotationExcess(p, relative) < Tiny * btScalar(0.75)) &&
        AllowedRotation(p, relative, allowed)) {
        // The turn that takes the child about its own anchor onto the allowed rotation.
        const btMatrix3x3 target = moveOwner ? ta.getBasis() * allowed : tb.getBasis() * allowed.transpose();
        const btTransform& own = moveOwner ? tb : ta;
        const btMatrix3x3 turn = target * own.getBasis().transpose();
        btQuaternion undone;
        turn.transpose().getRotation(undone);
        btVector3 axis;
        bool pastTiny = false, pastAngle = false;
        if (!QuickTurn(undone, p, axis, pastTiny, pastAngle)) {
            btScalar off = SignedAngle(undone, axis);
            if (off < 0) {
                off = -off;
                axis = -axis;
            }
            pastTiny = off > Tiny;
            pastAngle = off > p.angle;
        }
        if (pastTiny) {
            if (pastAngle) {
                placed = true;
                const btVector3 pivot = own.getOrigin();
                moved.setOrigin(pivot + turn * (moved.getOrigin() - pivot));
                moved.setBasis(turn * moved.getBasis());
                (moveOwner ? tb : ta).setBasis(target);
            }
            const btScalar opening = (angular - parent.getAngularVelocity()).dot(axis);
            if (opening > 0) angular -= axis * opening;
            changed = true;
        }
    }

    // Where the owner's anchor may be in A's frame: locked axes at 0, limited
    // within the limit. The gap is never longer than the anchors' distance
    // (but for a rounding of about 1e-6 of it), so anchors within 0.99 of Tiny
    // need none of it.
    const btVector3 apart = tb.getOrigin() - ta.getOrigin();
    if (!(apart.length2() < Tiny * Tiny * btScalar(0.98))) {
        const btVector3 local = ta.getBasis().transpose() * apart;
        btVector3 within = local;
        for (int axis = 0; axis < 3; ++axis) {
            if (p.linear[axis] == JointMotion::Locked) within[axis] = 0;
            else if (p.linear[axis] == JointMotion::Limited)
                within[axis] = btClamped(local[axis], -p.linearLimit, p.linearLimit);
        }
        const btVector3 error = ta.getBasis() * (local - within);  // the owner's anchor past where it may be
        const btScalar gap = error.length();
        if (gap > Tiny) {
            const btVector3 closing = moveOwner ? -error : error;  // moves the child back onto the joint
            if (gap > p.distance) {
                moved.setOrigin(moved.getOrigin() + closing);
                placed = true;
            }
            const btVector3 away = -closing / gap;  // the child's anchor moving this way opens the joint
            const btVector3 childAnchor = moveOwner ? tb.getOrigin() : ta.getOrigin();
            const btVector3 parentAnchor = moveOwner ? ta.getOrigin() : tb.getOrigin();
            const btScalar opening = (linear + angular.cross(childAnchor - child.getCenterOfMassPosition()) -
                                      PointVelocity(parent, parentAnchor))
                                         .dot(away);
            if (opening > 0) linear -= away * opening;
            changed = true;
        }
    }
    if (!changed || !Finite(linear) || !Finite(angular)) return;
    child.setLinearVelocity(linear);
    child.setAngularVelocity(angular);
    if (!placed || !Finite(moved.getOrigin())) return;
    child.setCenterOfMassTransform(moved);
    _world->updateSingleAabb(&child);
}

void BulletWorld::BeforeIntegration() {
    for (auto& record : _bodies) {
        if (!record || !record->inWorld || record->def.isKinematic) continue;
        const btScalar limit = record->def.maxAngularSpeed;
        if (!(limit > 0) || !std::isfinite(limit)) continue;
        btRigidBody& body = *record->body;
        const btVector3& w = body.getAngularVelocity();
        const btScalar speed2 = w.length2();
        if (speed2 > limit * limit) body.setAngularVelocity(w * (limit / btSqrt(speed2)));
    }
}

void BulletWorld::AfterIntegration() {
    if (_projectionDirty) OrderProjection();
    for (const ProjectionStep& step : _projectionOrder) ProjectJoint(*step.constraint, *step.projection, step.moveOwner);
}

}  // namespace Engine::BulletPhysics
