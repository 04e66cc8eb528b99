/*
 * Builds the Bullet world and runs it one fixed step at a time. Step calls the pre-step callback
 * and then Bullet, which calls back into the world: OnPreTick saves poses and places triggers and
 * cloth before collisions, and SteppedWorld wraps the bodies' move with the angular speed bound
 * and the joint projection. Afterwards the watchdog restores bodies in a bad state, broken joints
 * are counted and trigger contacts are reported. Materials are kept in a plain list, and changing
 * one pushes its values to the shapes that use it.
 */
#include "engine/physics/bullet/BulletWorld.h"

#include "engine/core/Log.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>

#include <cmath>
#include <cstring>

namespace Engine {

std::unique_ptr<PhysicsWorld> PhysicsWorld::Create(const WorldDef& def) {
    return std::make_unique<BulletPhysics::BulletWorld>(def);
}

}  // namespace Engine

namespace Engine::BulletPhysics {

namespace {

// Pairs average their materials (the engine's default combine rule) instead of
// Bullet's product.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    // Friction 0.2 and 0.8 give 0.5 here, where the product would be 0.16.
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// Bullet's world with our two hooks around the bodies' move: the angular
// speed bound before it, joint projection after it (and before the bodies'
// sleep timers look at the velocities).
class SteppedWorld final : public btSoftRigidDynamicsWorld {
public:
    SteppedWorld(BulletWorld& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                 btConstraintSolver* solver, btCollisionConfiguration* configuration)
        : btSoftRigidDynamicsWorld(dispatcher, broadphase, solver, configuration), _owner(owner) {}

protected:
    // Bullet calls this inside stepSimulation once the solver has set the velocities, so the first
    // hook sees solved speeds and the second sees the new poses.
    void integrateTransforms(btScalar timeStep) override {
        _owner.BeforeIntegration();
        btSoftRigidDynamicsWorld::integrateTransforms(timeStep);
        _owner.AfterIntegration();
    }

private:
    BulletWorld& _owner;
};

// Passes the broadphase's question on to BulletWorld::PairAllowed. A refused pair isn't stored, so
// it costs no contact work.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const BulletWorld& world) : _world(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        return _world.PairAllowed(static_cast<const btCollisionObject*>(proxy0->m_clientObject),
                                  static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    }

private:
    const BulletWorld& _world;
};

// Handles count from 1, so handle 3 is records[2]; 0 and handles past the end give null.
template <class T>
T* FindIn(const std::vector<std::unique_ptr<T>>& records, uint32_t handle) {
    if (handle == 0 || handle > records.size()) return nullptr;
    return records[handle - 1].get();
}

// Each byte is mixed in by an xor and then a multiply, so the order of the bytes matters. The
// arithmetic is unsigned and simply wraps on overflow.
void HashBytes(uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
}

// The three parts are copied out because btVector3 carries a fourth, whose content mustn't affect
// the hash.
void HashVector(uint64_t& hash, const btVector3& v) {
    float values[3] = {v.x(), v.y(), v.z()};
    HashBytes(hash, values, sizeof(values));
}

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

}  // namespace

// The order of creation matters: the dispatcher takes a raw pointer to the configuration, and the
// world takes pointers to all of the parts, so it comes after them.
BulletWorld::BulletWorld(const WorldDef& def) : _def(def) {
    // Written as a negation so that NaN is caught too.
    if (!(_def.fixedStep > 0.0f)) {
        Log::Error("PhysicsWorld::Create: fixedStep must be > 0 (got {}); using 0.02", _def.fixedStep);
        _def.fixedStep = 0.02f;
    }
    // These are Bullet globals, so they apply to every world in the process, and each new world
    // sets them to the same functions again.
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;

    // Pools sized for our scenes (a puppet, its props and the stage: a few
    // dozen manifolds) rather than Bullet's 4096 of each, which every world
    // would otherwise fill in at creation (about 4.6 MB); a pair past them
    // is allocated on its own.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    _configuration = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>(pools);
    _dispatcher = std::make_unique<btCollisionDispatcher>(_configuration.get());
    // Pairs without a body are filtered before they reach the dispatcher; keep it quiet.
    _dispatcher->setDispatcherFlags(_dispatcher->getDispatcherFlags() | btCollisionDispatcher::CD_STATIC_STATIC_REPORTED);
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _filter = std::make_unique<PairFilter>(*this);
    _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(_filter.get());
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _world = std::make_unique<SteppedWorld>(*this, _dispatcher.get(), _broadphase.get(), _solver.get(),
                                            _configuration.get());
    _world->setGravity(ToBt(_def.gravity));
    _world->getWorldInfo().m_gravity = ToBt(_def.gravity);
    _world->getSolverInfo().m_numIterations = std::max(1, _def.solverIterations);
    _world->getDispatchInfo().m_deterministicOverlappingPairs = true;
    // Only moving objects need their bounds refreshed each step; every
    // teleport and static move refreshes its object's bounds itself.
    _world->setForceUpdateAllAabbs(false);
    _world->getSolverInfo().m_leastSquaresResidualThreshold = btMax(btScalar(0), btScalar(_def.solverResidual));
    // The last argument asks for a call before the step's collision detection rather than after
    // the step. Bullet keeps `this` as the world's user info, where PreTick finds it.
    _world->setInternalTickCallback(&BulletWorld::PreTick, this, true);
}

BulletWorld::~BulletWorld() {
    // Constraints go first, while the world and the bodies they refer to still exist.
    for (auto& joint : _joints)
        if (joint) RemoveConstraint(*joint);
    // The world unregisters its objects from the broadphase, so it goes while they live.
    _world.reset();
}

void BulletWorld::PreTick(btDynamicsWorld* world, btScalar timeStep) {
    static_cast<BulletWorld*>(world->getWorldUserInfo())->OnPreTick(timeStep);
}

// Runs before collision detection, so triggers and cloth enter the step at their current places.
// Bodies are handled first, so a trigger sees the wake-ups made in that loop.
void BulletWorld::OnPreTick(btScalar) {
    for (auto& record : _bodies) {
        if (!record || !record->inWorld) continue;
        btRigidBody& body = *record->body;
        // A sleeping body keeps the pose it fell asleep in, which is its last good one.
        if (body.getActivationState() == ISLAND_SLEEPING && record->pendingVelocity.isZero()) continue;
        // RunWatchdog goes back to this pose if the step leaves the body in a bad state.
        record->lastGood = body.getWorldTransform();
        if (!record->pendingVelocity.isZero()) {
            // A kinematic body doesn't take the pending velocity, yet it is cleared below all the
            // same, so it can't act later if the body turns dynamic.
            if (!body.isStaticOrKinematicObject()) {
                body.activate(true);
                body.setLinearVelocity(body.getLinearVelocity() + record->pendingVelocity);
            }
            record->pendingVelocity.setZero();
        }
    }
    for (auto& shape : _shapes)
        if (shape && shape->inWorld && shape->body) PlaceTrigger(*shape);
    for (auto& cloth : _cloths)
        if (cloth && cloth->inWorld) MoveCloth(*cloth);
}

void BulletWorld::Step() {
    if (_preStep) _preStep(*this);
    const btScalar h = _def.fixedStep;
    // The time to advance equals the substep and one substep is allowed, so each call moves the
    // simulation by exactly h with nothing left over for the next.
    _world->stepSimulation(h, 1, h);
    ++_stepCount;
    // The watchdog's walk over the bodies counts those awake too: it leaves
    // every body's activation as it was.
    RunWatchdog();
    for (auto& joint : _joints) {
        // Bullet disables a constraint when its impulse passes the breaking threshold. The broken
        // flag makes each break count and log once, though the disabled constraint is seen again
        // in later steps.
        if (joint && joint->constraint && !joint->broken && !joint->constraint->isEnabled()) {
            joint->broken = true;
            ++_jointBreaks;
            Log::Info("Physics: joint {} broke under its break force", joint->id.value);
        }
    }
    ScanTriggers();
    if (_triggerCallback && !_triggerContacts.empty()) {
        for (const TriggerContact& contact : _triggerContacts) _triggerCallback(contact);
        // The callbacks may have woken, put to sleep or removed bodies.
        _unsleepingDynamic = CountUnsleepingDynamic();
    }
}

// Kinematic bodies don't count, while a dynamic body outside the world does, since it isn't
// asleep. RunWatchdog applies the same rule in its own loop, so the two must change together.
size_t BulletWorld::CountUnsleepingDynamic() const {
    size_t count = 0;
    for (const auto& record : _bodies)
        if (record && !record->def.isKinematic &&
            (!record->inWorld || record->body->getActivationState() != ISLAND_SLEEPING))
            ++count;
    return count;
}

// A watchdogSpeed of 0 or less turns off the restoring, but the walk still runs for the sake of
// the count.
void BulletWorld::RunWatchdog() {
    const bool watching = _def.watchdogSpeed > 0.0f;
    // Speeds are compared as squares to spare a square root: a limit of 100 m/s becomes 10000.
    const btScalar limit2 = btScalar(_def.watchdogSpeed) * btScalar(_def.watchdogSpeed);
    size_t unsleeping = 0;
    for (auto& record : _bodies) {
        if (!record) continue;
        if (!record->inWorld) {
            if (!record->def.isKinematic) ++unsleeping;
            continue;
        }
        btRigidBody& body = *record->body;
        const bool sleeping = body.getActivationState() == ISLAND_SLEEPING;
        if (!record->def.isKinematic && !sleeping) ++unsleeping;
        if (!watching || body.isStaticOrKinematicObject() || sleeping) continue;
        const btTransform& t = body.getWorldTransform();
        const btVector3& v = body.getLinearVelocity();
        const btMatrix3x3& basis = t.getBasis();
        // Finiteness is tested apart from the speed, because NaN compares false with the limit and
        // would pass as good.
        bool bad = !Finite(v) || !Finite(body.getAngularVelocity()) || !Finite(t.getOrigin()) ||
                   !Finite(basis[0]) || !Finite(basis[1]) || !Finite(basis[2]) || v.length2() > limit2;
        if (!bad) continue;
        ++_watchdogTrips;
        Log::Warning("Physics: body {} reached an unsafe state (speed {} m/s); restored to its previous pose",
                     record->id.value, double(v.length()));
        // Bullet keeps a second, interpolated copy of pose and velocity. It is reset along with
        // the main one, so that no bad value lives on there.
        body.setWorldTransform(record->lastGood);
        body.setInterpolationWorldTransform(record->lastGood);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
        body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
        body.clearForces();
        // The pose was set outside Bullet's own move, so the bounds are refreshed here for the
        // trigger scan and queries that follow.
        _world->updateSingleAabb(&body);
    }
    _unsleepingDynamic = unsleeping;
}

void BulletWorld::SetGravity(const Vector3& gravity) {
    _def.gravity = gravity;
    // Soft bodies read gravity from the world info and rigid bodies hold their own, so both are
    // written.
    _world->getWorldInfo().m_gravity = ToBt(gravity);
    // The world's own setter skips sleeping bodies; set each body so it holds after waking.
    _world->setGravity(ToBt(gravity));
    for (auto& record : _bodies)
        if (record && record->def.useGravity && !record->def.isKinematic) record->body->setGravity(ToBt(gravity));
}

// Walks the bodies and then the cloth nodes in creation order and hashes the exact float bits, so
// even 0 and -0 count as different. Bodies outside the world are included; joints, materials and
// the step count aren't.
uint64_t BulletWorld::StateHash() const {
    uint64_t hash = 1469598103934665603ull;
    for (const auto& record : _bodies) {
        if (!record) continue;
        const btRigidBody& body = *record->body;
        HashVector(hash, body.getWorldTransform().getOrigin());
        btQuaternion q = body.getWorldTransform().getRotation();
        float rotation[4] = {q.x(), q.y(), q.z(), q.w()};
        HashBytes(hash, rotation, sizeof(rotation));
        HashVector(hash, body.getLinearVelocity());
        HashVector(hash, body.getAngularVelocity());
    }
    for (const auto& cloth : _cloths) {
        if (!cloth) continue;
        for (int i = 0; i < cloth->soft->m_nodes.size(); ++i) HashVector(hash, cloth->soft->m_nodes[i].m_x);
    }
    return hash;
}

// Out-of-range values are corrected rather than refused, so the caller gets a usable id either
// way.
MaterialId BulletWorld::CreateMaterial(const MaterialDef& def) {
    auto record = std::make_unique<MaterialRecord>();
    record->def = def;
    if (def.friction < 0) {
        Log::Error("PhysicsWorld::CreateMaterial: friction must be >= 0 (got {}); using 0", def.friction);
        record->def.friction = 0;
    }
    record->def.bounciness = Math::Clamp01(def.bounciness);
    _materials.push_back(std::move(record));
    // The size is read after the push, so the first material gets 1 and 0 stays free to mean none.
    return MaterialId{uint32_t(_materials.size())};
}

// Shapes store the handle, but Bullet's objects hold copies of the numbers, so new values must be
// pushed to each shape using this material. Values are clamped as in CreateMaterial, but without a
// log entry.
void BulletWorld::SetMaterial(MaterialId id, const MaterialDef& def) {
    MaterialRecord* record = FindIn(_materials, id.value);
    if (!record) return;
    record->def.friction = std::max(0.0f, def.friction);
    record->def.bounciness = Math::Clamp01(def.bounciness);
    for (auto& shape : _shapes)
        if (shape && shape->def.material == id) ApplyShapeMaterial(*shape);
}

MaterialDef BulletWorld::GetMaterial(MaterialId id) const {
    MaterialRecord* record = FindIn(_materials, id.value);
    // An unknown handle gives the default material, so MaterialOf needs no check of its own.
    return record ? record->def : MaterialDef{};
}

// This and the three lookups below give null for 0, unknown and destroyed handles. A pointer they
// return is good until its record is taken out.
BodyRecord* BulletWorld::FindBody(BodyId id) const { return _bodies.Find(id.value); }
ShapeRecord* BulletWorld::FindShape(ShapeId id) const { return _shapes.Find(id.value); }
JointRecord* BulletWorld::FindJoint(JointId id) const { return _joints.Find(id.value); }
ClothRecord* BulletWorld::FindCloth(ClothId id) const { return _cloths.Find(id.value); }

}  // namespace Engine::BulletPhysics
