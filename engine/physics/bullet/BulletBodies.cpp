// Rigid bodies: creation, pose, velocities, mass properties, sleep.
#include "engine/physics/bullet/BulletWorld.h"

#include "engine/core/Log.h"

#include <cmath>

namespace Engine::BulletPhysics {

namespace {

// A drag coefficient d (1/s) decays velocity as exp(-d t); Bullet's damping
// factor c scales it by (1 - c)^t, so c = 1 - exp(-d).
btScalar DampingFromDrag(float drag) {
    // Zero, negative and NaN drags all end here as no damping.
    if (!(drag > 0.0f)) return 0;
    // A drag of 1 gives about 0.632: after one second 36.8% of the speed is left.
    return btScalar(1.0 - std::exp(-double(drag)));
}

// What one solid shape adds to its body's mass, centre and inertia while RebuildBody runs. The
// shape pointer is borrowed from the ShapeRecord.
struct MassShare {
    btScalar volume;
    btVector3 center;   // body frame, m
    btMatrix3x3 basis;  // child rotation in the body frame
    btCollisionShape* shape;
};

// Volume in m^3, used only as a weight for sharing out the mass, so the ratios between shapes are
// what count.
btScalar Volume(const btCollisionShape& shape) {
    constexpr btScalar pi = SIMD_PI;
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
            return btScalar(4.0 / 3.0) * pi * r * r * r;
        }
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 e = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            // Half extents, hence 2 * 2 * 2 = 8: halves of 0.5 give 1 m^3.
            return 8 * e.x() * e.y() * e.z();
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            btScalar r = capsule.getRadius();
            // Bullet's half height covers only the cylinder, so the two caps are added as one
            // whole sphere. Radius 0.5 and half height 0.5 give 0.785 + 0.524 = 1.309 m^3.
            btScalar h = 2 * capsule.getHalfHeight();
            return pi * r * r * h + btScalar(4.0 / 3.0) * pi * r * r * r;
        }
        default:
            return 1;
    }
}

}  // namespace

// Bullet keeps a body's origin at its centre of mass, the engine at the object's origin. The shift
// is applied on the right, so it is in body axes: with the centre at (0, 1, 0) and no rotation, a
// Bullet origin at (0, 3, 0) means the object is at (0, 2, 0). PlaceBody does the reverse.
btTransform BulletWorld::BodyWorldTransform(const BodyRecord& body) const {
    return body.body->getWorldTransform() * Translation(-body.centerOfMass);
}

void BulletWorld::PlaceBody(BodyRecord& body, const btTransform& engineWorld, bool keepKinematicVelocity) {
    btTransform t = engineWorld * Translation(body.centerOfMass);
    body.body->setWorldTransform(t);
    // Bullet works out a kinematic body's velocity from the gap between the interpolation
    // transform and the world transform. Setting both closes the gap, so a teleport gives no
    // velocity; leaving the old one makes the move count as motion.
    if (!keepKinematicVelocity) body.body->setInterpolationWorldTransform(t);
    // Refreshes the bounds now, so queries made before the next step find the body at its new
    // place.
    if (body.inWorld) _world->updateSingleAabb(body.body.get());
}

BodyId BulletWorld::CreateBody(const BodyDef& def) {
    auto record = std::make_unique<BodyRecord>();
    record->id = BodyId{_bodies.NextHandle()};
    record->def = def;
    if (!(def.mass > 0.0f) || !std::isfinite(def.mass)) {
        Log::Error("PhysicsWorld::CreateBody: mass must be a positive number (got {}); using 1", def.mass);
        record->def.mass = 1.0f;
    }
    // Negatives and NaN are refused, but infinity passes, as it stands for no limit.
    if (!(def.maxAngularSpeed >= 0.0f)) {
        Log::Error("PhysicsWorld::CreateBody: maxAngularSpeed must be >= 0 (got {}); using {}", def.maxAngularSpeed,
                   DefaultMaxAngularSpeed);
        record->def.maxAngularSpeed = DefaultMaxAngularSpeed;
    }
    // An empty compound and a unit inertia serve only to construct the btRigidBody; RebuildBody
    // replaces both. No motion state is given, so poses are read from and written to the body
    // directly.
    record->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(record->def.mass, nullptr, record->compound.get(),
                                                  btVector3(1, 1, 1));
    record->body = std::make_unique<btRigidBody>(info);
    record->tag = ObjectTag{ObjectKind::Body, 0, record->id.value};
    // Bullet keeps this raw pointer. The tag lives inside the heap-allocated record, so its
    // address stays the same when the unique_ptr moves into _bodies.
    record->body->setUserPointer(&record->tag);
    record->body->setWorldTransform(ToBt(def.position, def.rotation));
    BodyRecord& body = _bodies.Add(std::move(record));
    RebuildBody(body);
    body.body->setLinearVelocity(ToBt(def.linearVelocity));
    body.body->setAngularVelocity(ToBt(def.angularVelocity));
    return body.id;
}

// Derives the Bullet body afresh from its def and shapes: mass centre, compound, inertia, type
// flags, gravity and damping. Pose and, for a dynamic body, velocities are carried over. The body
// is out of the world while it changes and goes back only if it is enabled.
void BulletWorld::RebuildBody(BodyRecord& body) {
    // Must be read before centerOfMass changes below; with the new centre the same Bullet
    // transform would mean another object pose.
    btTransform engineWorld = BodyWorldTransform(body);
    const btVector3 linear = body.body->getLinearVelocity();
    const btVector3 angular = body.body->getAngularVelocity();
    const int activation = body.body->getActivationState();
    if (body.inWorld) RemoveBodyFromWorld(body);

    // Mass is spread over the solid shapes in proportion to their volume.
    std::vector<MassShare> shares;
    body.children.clear();
    btScalar totalVolume = 0;
    for (uint32_t handle : body.shapes) {
        ShapeRecord* shape = FindShape(handle);
        // Triggers and disabled shapes carry no mass and stay out of the compound.
        if (!shape || !shape->def.enabled || shape->def.isTrigger) continue;
        btTransform local = ShapeLocalTransform(*shape);
        // The floor keeps totalVolume above zero when a shape has no size, such as a sphere of
        // radius 0, so the divisions below hold.
        MassShare share{btMax(Volume(*shape->shape), btScalar(1e-9)), local.getOrigin(), local.getBasis(),
                        shape->shape.get()};
        totalVolume += share.volume;
        shares.push_back(share);
        // Filled in the same order as the compound's children, so children[i] is the shape handle
        // of compound child i.
        body.children.push_back(handle);
    }
    btVector3 com(0, 0, 0);
    // Volume-weighted mean: volumes 1 at x = 0 and 3 at x = 4 put the centre at x = 3. Without
    // solid shapes the loop does not run, and the centre stays at the object's origin.
    for (const MassShare& share : shares) com += share.center * (share.volume / totalVolume);
    body.centerOfMass = com;

    auto compound = std::make_unique<btCompoundShape>(true, int(shares.size()));
    const btScalar mass = body.def.mass;
    btVector3 inertia(0, 0, 0);
    for (const MassShare& share : shares) {
        // Children are shifted by -com, so that the compound's origin is the centre of mass, as
        // Bullet requires.
        compound->addChildShape(btTransform(share.basis, share.center - com), share.shape);
        const btScalar m = mass * share.volume / totalVolume;
        btVector3 local;
        share.shape->calculateLocalInertia(m, local);
        // Diagonal of R * diag(local) * R^T, plus the parallel-axis shift.
        const btMatrix3x3& r = share.basis;
        btVector3 d = share.center - com;
        for (int i = 0; i < 3; ++i) {
            btScalar rotated = r[i][0] * r[i][0] * local[0] + r[i][1] * r[i][1] * local[1] + r[i][2] * r[i][2] * local[2];
            // The shift adds m times the squared distance from axis i: 2 kg at d = (3, 0, 0) adds
            // 0 about x and 18 about y and z. Only the diagonal is kept; products of inertia are
            // dropped.
            inertia[i] += rotated + m * (d.length2() - d[i] * d[i]);
        }
    }
    // A cube of side 1 has m * (1 + 1) / 12 = m / 6. Left at zero, the inertia would tell Bullet
    // that the body cannot turn.
    if (shares.empty()) inertia = btVector3(mass, mass, mass) / 6;  // a 1 m cube's
    body.body->setCollisionShape(compound.get());
    // This frees the old compound, so the body must already point to the new one.
    body.compound = std::move(compound);

    btRigidBody& rb = *body.body;
    if (body.def.isKinematic) {
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet marks a kinematic body by mass 0; def.mass keeps the real value for a later
        // switch back to dynamic.
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.forceActivationState(DISABLE_DEACTIVATION);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(mass, inertia);
        // A state left over from kinematic life would keep the body awake for good, and the plain
        // setter does not replace it, hence the forced one. Other states, sleep included, are
        // kept.
        if (activation == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
        rb.setLinearVelocity(linear);
        rb.setAngularVelocity(angular);
    }
    rb.updateInertiaTensor();
    // Without this flag, adding the body to the world would overwrite its own gravity with the
    // world's, and useGravity = false would be lost. It must therefore be set before
    // AddBodyToWorld.
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(body.def.useGravity && !body.def.isKinematic ? ToBt(_def.gravity) : btVector3(0, 0, 0));
    rb.setDamping(DampingFromDrag(body.def.drag), DampingFromDrag(body.def.angularDrag));
    rb.setSleepingThresholds(body.def.sleepLinearSpeed, body.def.sleepAngularSpeed);
    // Puts the object back where it was, now around the new centre; the interpolation transform is
    // reset too, so the shift does not count as motion.
    PlaceBody(body, engineWorld, false);
    ApplyBodyMaterial(body);
    if (body.def.enabled) AddBodyToWorld(body);
    RefreshShapesOf(body);
    // Bullet's constraint frames are relative to the centre of mass, which may have moved above.
    RefreshJointsOf(body.id);
}

void BulletWorld::AddBodyToWorld(BodyRecord& body) {
    if (body.inWorld) return;
    _world->addRigidBody(body.body.get());
    body.inWorld = true;
    // The world resets a static body's activation; a fresh dynamic body starts awake.
    if (body.def.isKinematic) body.body->forceActivationState(DISABLE_DEACTIVATION);
}

void BulletWorld::RemoveBodyFromWorld(BodyRecord& body) {
    if (!body.inWorld) return;
    _world->removeRigidBody(body.body.get());
    body.inWorld = false;
}

void BulletWorld::DestroyBody(BodyId id) {
    BodyRecord* body = FindBody(id);
    if (!body) return;
    // Done while the body is still in the world, so that bodies resting on it or joined to it do
    // not sleep on without it.
    WakeIsland(id);
    // Moved out first, so the loop does not depend on body->shapes while shapes are discarded.
    std::vector<uint32_t> shapes = std::move(body->shapes);
    body->shapes.clear();
    for (uint32_t handle : shapes)
        if (ShapeRecord* shape = FindShape(handle)) DiscardShape(*shape);
    RemoveBodyFromWorld(*body);
    // From here the handle no longer finds the body, but `owned` keeps the Bullet object alive
    // until the function ends, so constraints can still be taken off it.
    std::unique_ptr<BodyRecord> owned = _bodies.Take(id.value);
    RefreshJointsOf(id);  // constraints referring to the body go before it does
}

void BulletWorld::SetBodyEnabled(BodyId id, bool enabled) {
    BodyRecord* body = FindBody(id);
    if (!body || body->def.enabled == enabled) return;
    body->def.enabled = enabled;
    if (enabled) {
        AddBodyToWorld(*body);
        body->body->activate(true);
    } else {
        // Wakes the neighbours before the body leaves, or a sleeping stack would hang where its
        // support was.
        WakeIsland(id);
        RemoveBodyFromWorld(*body);
    }
    RefreshShapesOf(*body);
    RefreshJointsOf(id);
}

bool BulletWorld::IsBodyEnabled(BodyId id) const {
    BodyRecord* body = FindBody(id);
    return body && body->def.enabled;
}

Pose BulletWorld::GetPose(BodyId id) const {
    BodyRecord* body = FindBody(id);
    if (!body) return {};
    btTransform t = BodyWorldTransform(*body);
    return Pose{FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

void BulletWorld::SetPose(BodyId id, const Vector3& position, const Quaternion& rotation) {
    BodyRecord* body = FindBody(id);
    if (!body) return;
    PlaceBody(*body, ToBt(position, rotation), false);
    // Triggers are not children of the compound, so moving the body does not carry them along.
    for (uint32_t handle : body->shapes)
        if (ShapeRecord* shape = FindShape(handle); shape && shape->inWorld) PlaceTrigger(*shape);
}

void BulletWorld::MoveKinematic(BodyId id, const Vector3& position, const Quaternion& rotation) {
    BodyRecord* body = FindBody(id);
    if (!body) return;
    if (!body->def.isKinematic) {
        SetPose(id, position, rotation);
        return;
    }
    // The interpolation transform stays at the old pose, which is where the velocity comes from:
    // 0.1 m in a 0.02 s step is 5 m/s. GetPose returns the target at once, before the step.
    PlaceBody(*body, ToBt(position, rotation), true);
}

Vector3 BulletWorld::GetLinearVelocity(BodyId id) const {
    BodyRecord* body = FindBody(id);
    return body ? FromBt(body->body->getLinearVelocity()) : Vector3(0.0f);
}

void BulletWorld::SetLinearVelocity(BodyId id, const Vector3& velocity) {
    BodyRecord* body = FindBody(id);
    // A kinematic body's velocity comes from its moves, so one set here is ignored.
    if (!body || body->def.isKinematic) return;
    body->body->setLinearVelocity(ToBt(velocity));
    // Setting zero does not wake a sleeping body.
    if (velocity != Vector3(0.0f)) body->body->activate(true);
}

Vector3 BulletWorld::GetAngularVelocity(BodyId id) const {
    BodyRecord* body = FindBody(id);
    return body ? FromBt(body->body->getAngularVelocity()) : Vector3(0.0f);
}

void BulletWorld::SetAngularVelocity(BodyId id, const Vector3& velocity) {
    BodyRecord* body = FindBody(id);
    if (!body || body->def.isKinematic) return;
    body->body->setAngularVelocity(ToBt(velocity));
    if (velocity != Vector3(0.0f)) body->body->activate(true);
}

void BulletWorld::AddForce(BodyId id, const Vector3& force, ForceMode mode) {
    BodyRecord* body = FindBody(id);
    if (!body || body->def.isKinematic || force == Vector3(0.0f)) return;
    const btScalar h = _def.fixedStep;
    // No division by zero: CreateBody and SetMass let only positive, finite masses into the def.
    const btScalar inverseMass = btScalar(1) / body->def.mass;
    btVector3 f = ToBt(force);
    // Force and Acceleration act over a step, so they gather in pendingVelocity and several calls
    // add up; the other two change the velocity at once. With a 0.02 s step, 10 on a 2 kg body
    // gives 0.1 m/s as Force, 0.2 as Acceleration, 5 as Impulse and 10 as VelocityChange.
    switch (mode) {
        case ForceMode::Force: body->pendingVelocity += f * (inverseMass * h); break;
        case ForceMode::Acceleration: body->pendingVelocity += f * h; break;
        case ForceMode::Impulse: body->body->setLinearVelocity(body->body->getLinearVelocity() + f * inverseMass); break;
        case ForceMode::VelocityChange: body->body->setLinearVelocity(body->body->getLinearVelocity() + f); break;
    }
    body->body->activate(true);
}

void BulletWorld::SetMass(BodyId id, float mass) {
    BodyRecord* body = FindBody(id);
    if (!body) return;
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Log::Error("PhysicsWorld::SetMass: mass must be a positive number (got {}); kept {}", mass, body->def.mass);
        return;
    }
    // Bullet's mass must stay 0 here; RebuildBody picks up the stored value when the body turns
    // dynamic.
    if (body->def.isKinematic) {
        body->def.mass = mass;
        return;
    }
    btVector3 inverse = body->body->getInvInertiaDiagLocal();
    btVector3 inertia(inverse.x() > 0 ? 1 / inverse.x() : 0, inverse.y() > 0 ? 1 / inverse.y() : 0,
                      inverse.z() > 0 ? 1 / inverse.z() : 0);
    // The shapes have not changed, so the inertia grows in step with the mass and no rebuild is
    // needed: from 2 kg to 6 kg it triples. This needs the old def.mass, so it comes before the
    // assignment below.
    inertia *= mass / body->def.mass;
    body->def.mass = mass;
    _projectionDirty = true;  // the heaviest body may hold a tree now
    body->body->setMassProps(mass, inertia);
    body->body->updateInertiaTensor();
}

float BulletWorld::GetMass(BodyId id) const {
    BodyRecord* body = FindBody(id);
    return body ? body->def.mass : 0.0f;
}

void BulletWorld::SetDrag(BodyId id, float drag, float angularDrag) {
    BodyRecord* body = FindBody(id);
    if (!body) return;
    body->def.drag = std::max(0.0f, drag);
    body->def.angularDrag = std::max(0.0f, angularDrag);
    body->body->setDamping(DampingFromDrag(body->def.drag), DampingFromDrag(body->def.angularDrag));
}

void BulletWorld::SetUseGravity(BodyId id, bool useGravity) {
    BodyRecord* body = FindBody(id);
    if (!body) return;
    body->def.useGravity = useGravity;
    body->body->setGravity(useGravity && !body->def.isKinematic ? ToBt(_def.gravity) : btVector3(0, 0, 0));
    // A sleeping body would otherwise not notice the change and would stay hanging in the air.
    body->body->activate(true);
}

bool BulletWorld::GetUseGravity(BodyId id) const {
    BodyRecord* body = FindBody(id);
    return body && body->def.useGravity;
}

void BulletWorld::SetKinematic(BodyId id, bool kinematic) {
    BodyRecord* body = FindBody(id);
    if (!body || body->def.isKinematic == kinematic) return;
    // Set before the rebuild, which reads the new type from the def.
    body->def.isKinematic = kinematic;
    RebuildBody(*body);  // the backend needs a remove / change / re-add to switch type
    WakeIsland(id);
}

bool BulletWorld::IsKinematic(BodyId id) const {
    BodyRecord* body = FindBody(id);
    return body && body->def.isKinematic;
}

bool BulletWorld::IsSleeping(BodyId id) const {
    BodyRecord* body = FindBody(id);
    // A body out of the world does not count as asleep.
    return body && body->inWorld && body->body->getActivationState() == ISLAND_SLEEPING;
}

void BulletWorld::WakeUp(BodyId id) {
    BodyRecord* body = FindBody(id);
    if (!body || body->def.isKinematic) return;
    body->body->activate(true);
}

void BulletWorld::Sleep(BodyId id) {
    BodyRecord* body = FindBody(id);
    if (!body || body->def.isKinematic) return;
    body->body->setLinearVelocity(btVector3(0, 0, 0));
    body->body->setAngularVelocity(btVector3(0, 0, 0));
    // Drops forces gathered since the last step, which would otherwise still set the body moving.
    body->pendingVelocity.setZero();
    body->body->forceActivationState(ISLAND_SLEEPING);
}

void BulletWorld::SetMaxAngularSpeed(BodyId id, float radiansPerSecond) {
    BodyRecord* body = FindBody(id);
    if (!body) return;
    if (!(radiansPerSecond >= 0.0f)) {
        Log::Error("PhysicsWorld::SetMaxAngularSpeed: the speed must be >= 0 (got {}); kept {}", radiansPerSecond,
                   body->def.maxAngularSpeed);
        return;
    }
    // Only stored in the def; nothing is passed to Bullet here.
    body->def.maxAngularSpeed = radiansPerSecond;
}

void BulletWorld::SetSleepThresholds(BodyId id, float linearSpeed, float angularSpeed) {
    BodyRecord* body = FindBody(id);
    if (!body) return;
    // Bullet asks for a speed strictly below the threshold, so with 0 even a body at rest does not
    // qualify for sleep.
    body->def.sleepLinearSpeed = std::max(0.0f, linearSpeed);
    body->def.sleepAngularSpeed = std::max(0.0f, angularSpeed);
    body->body->setSleepingThresholds(body->def.sleepLinearSpeed, body->def.sleepAngularSpeed);
}

Vector3 BulletWorld::GetCenterOfMass(BodyId id) const {
    BodyRecord* body = FindBody(id);
    return body ? FromBt(body->centerOfMass) : Vector3(0.0f);
}

uint64_t BulletWorld::GetBodyUserData(BodyId id) const {
    BodyRecord* body = FindBody(id);
    return body ? body->def.userData : 0;
}

std::vector<BodyId> BulletWorld::Bodies() const {
    std::vector<BodyId> out;
    // Slots in the table can be empty, so they are tested before use.
    for (const auto& body : _bodies)
        if (body) out.push_back(body->id);
    return out;
}

}  // namespace Engine::BulletPhysics
