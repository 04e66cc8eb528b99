#pragma once
// The Bullet backend of PhysicsWorld. Private to engine/physics.
//
// Index of the implementation files:
//   BulletWorld.cpp    world setup, Step, watchdog, hash, materials
//   BulletBodies.cpp   rigid bodies (centre of mass, inertia, sleep, forces)
//   BulletShapes.cpp   shapes: compound children, static objects, triggers
//   BulletFilter.cpp   which pairs may collide; trigger scan; raycast
//   BulletJoints.cpp   spring, fixed, configurable and character joints
//   BulletProjection.cpp  joint projection after the solver, angular speed bound
//   BulletCloth.cpp    soft-body sheets following their owner

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/bullet/BulletConvert.h"
#include "engine/physics/bullet/BulletRecords.h"

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>

#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace Engine::BulletPhysics {

class RopeConstraint;

enum class ObjectKind : uint8_t { Body,
                                  StaticShape,
                                  Trigger,
                                  Cloth };

// Stored in every Bullet collision object's user pointer.
struct ObjectTag {
    ObjectKind kind = ObjectKind::Body;
    uint32_t shape = 0;  // shape handle (static shapes and triggers)
    uint32_t body = 0;   // owning body handle, 0 for none
};

struct MaterialRecord {
    MaterialDef def;
};

struct ShapeRecord {
    ShapeId id;
    ShapeDef def;
    BodyId body;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // static shapes and triggers only
    ObjectTag tag;
    bool inWorld = false;  // own object added (static / trigger)
};

struct BodyRecord {
    BodyId id;
    BodyDef def;  // mass, drag, gravity, kinematic, enabled, userData
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<uint32_t> shapes;     // handles, creation order
    std::vector<uint32_t> children;   // compound child index -> shape handle
    btVector3 centerOfMass{0, 0, 0};  // body local, m
    ObjectTag tag;
    bool inWorld = false;
    btVector3 pendingVelocity{0, 0, 0};  // m/s to add in the next step
    btTransform lastGood;                // pose before the running step (watchdog)
    uint64_t islandStamp = 0;            // the last island walk that reached it
};

using AnyJointDef = std::variant<SpringJointDef, FixedJointDef, ConfigurableJointDef, CharacterJointDef>;

// What a rigid joint's projection needs, in Bullet's terms: A is the
// connected side, B the owner; frames in each body's Bullet frame (the fixed
// body's: world). Angular ranges are Bullet's (low > high: free).
struct JointProjection {
    bool enabled = false;
    bool rotation = false;  // position and rotation; else position only
    btScalar distance = 0;  // m
    btScalar angle = 0;     // rad
    btTransform frameA = btTransform::getIdentity();
    btTransform frameB = btTransform::getIdentity();
    JointMotion linear[3] = {JointMotion::Locked, JointMotion::Locked, JointMotion::Locked};
    btScalar linearLimit = 0;  // m, for Limited axes
    // Euler angles of B in A: the axis order of the joint's decomposition and each axis' range.
    int order[3] = {0, 1, 2};
    btScalar low[3] = {0, 0, 0};
    btScalar high[3] = {0, 0, 0};
    // Twist and swing (character joints) instead of Euler ranges: twist about x
    // within +-twistSpan, swing within the ellipse of the two spans (about y, z).
    bool cone = false;
    btScalar twistSpan = 0, swingSpanY = 0, swingSpanZ = 0;
    // For the trigonometry-free test of the Euler case (BulletProjection.cpp):
    // each range's ends as directions (cos, sin), and whether the test applies.
    bool quick = false;
    btScalar cosLow[3] = {1, 1, 1}, sinLow[3] = {0, 0, 0};
    btScalar cosHigh[3] = {1, 1, 1}, sinHigh[3] = {0, 0, 0};
    // The turns about each axis to its range's ends, and the tangents of half
    // the two angles a turn is judged by (negative: judge by the angle itself).
    btMatrix3x3 lowTurn[3], highTurn[3];
    btScalar tanHalfTiny = 0, tanHalfAngle = -1;
};

// One projecting joint in the order the pass runs them, with the side it moves.
struct ProjectionStep {
    btTypedConstraint* constraint;
    const JointProjection* projection;
    bool moveOwner;
};

struct JointRecord {
    JointId id;
    JointKind kind = JointKind::Spring;
    AnyJointDef def;
    std::unique_ptr<btTypedConstraint> constraint;
    // Joint frames in engine terms: on the owner (owner local, or world when bodyless)
    // and on the connected side (connected body local, or world).
    btTransform ownerFrame;
    btTransform connectedFrame;
    JointProjection projection;
    bool broken = false;
};

struct ClothRecord {
    ClothId id;
    ClothDef def;
    std::unique_ptr<btSoftBody> soft;
    std::vector<int> pinned;             // node indices
    std::vector<btVector3> pinnedLocal;  // their positions in the owner frame
    btTransform pose;                    // owner pose now
    btTransform simulatedPose;           // owner pose the sheet last moved with
    btVector3 ownerVelocity{0, 0, 0};    // m/s over the last step
    bool teleport = false;
    bool inWorld = false;
    ObjectTag tag;
};

// A configurable joint's Euler order and angular ranges as its constraint
// measures them (BulletJoints.cpp).
void ProjectionRanges(const ConfigurableJointDef& def, JointProjection& projection);

class BulletWorld final : public PhysicsWorld {
public:
    explicit BulletWorld(const WorldDef& def);
    ~BulletWorld() override;
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // Stepping
    void Step() override;
    float FixedStep() const override { return _def.fixedStep; }
    uint64_t StepCount() const override { return _stepCount; }
    void SetPreStepCallback(StepCallback callback) override { _preStep = std::move(callback); }
    void SetTriggerCallback(TriggerCallback callback) override { _triggerCallback = std::move(callback); }
    std::span<const TriggerContact> TriggerContacts() const override { return _triggerContacts; }
    uint64_t WatchdogTrips() const override { return _watchdogTrips; }
    size_t UnsleepingDynamicBodies() const override { return _unsleepingDynamic; }
    void SetGravity(const Vector3& gravity) override;
    Vector3 Gravity() const override { return _def.gravity; }
    uint64_t StateHash() const override;

    // Materials
    MaterialId CreateMaterial(const MaterialDef& def) override;
    void SetMaterial(MaterialId id, const MaterialDef& def) override;
    MaterialDef GetMaterial(MaterialId id) const override;

    // Bodies
    BodyId CreateBody(const BodyDef& def) override;
    void DestroyBody(BodyId id) override;
    bool BodyExists(BodyId id) const override { return FindBody(id) != nullptr; }
    void SetBodyEnabled(BodyId id, bool enabled) override;
    bool IsBodyEnabled(BodyId id) const override;
    Pose GetPose(BodyId id) const override;
    void SetPose(BodyId id, const Vector3& position, const Quaternion& rotation) override;
    void MoveKinematic(BodyId id, const Vector3& position, const Quaternion& rotation) override;
    Vector3 GetLinearVelocity(BodyId id) const override;
    void SetLinearVelocity(BodyId id, const Vector3& velocity) override;
    Vector3 GetAngularVelocity(BodyId id) const override;
    void SetAngularVelocity(BodyId id, const Vector3& velocity) override;
    void AddForce(BodyId id, const Vector3& force, ForceMode mode) override;
    void SetMass(BodyId id, float mass) override;
    float GetMass(BodyId id) const override;
    void SetDrag(BodyId id, float drag, float angularDrag) override;
    void SetUseGravity(BodyId id, bool useGravity) override;
    bool GetUseGravity(BodyId id) const override;
    void SetKinematic(BodyId id, bool kinematic) override;
    bool IsKinematic(BodyId id) const override;
    bool IsSleeping(BodyId id) const override;
    void WakeUp(BodyId id) override;
    void Sleep(BodyId id) override;
    void SetMaxAngularSpeed(BodyId id, float radiansPerSecond) override;
    void SetSleepThresholds(BodyId id, float linearSpeed, float angularSpeed) override;
    Vector3 GetCenterOfMass(BodyId id) const override;
    uint64_t GetBodyUserData(BodyId id) const override;
    std::vector<BodyId> Bodies() const override;

    // Shapes
    ShapeId CreateShape(BodyId body, const ShapeDef& def) override;
    void DestroyShape(ShapeId id) override;
    bool ShapeExists(ShapeId id) const override { return FindShape(id) != nullptr; }
    void SetShapeEnabled(ShapeId id, bool enabled) override;
    bool IsShapeEnabled(ShapeId id) const override;
    void SetShapeTrigger(ShapeId id, bool isTrigger) override;
    void SetShapeMaterial(ShapeId id, MaterialId material) override;
    void SetShapeLayer(ShapeId id, uint32_t layer) override;
    void SetShapeGeometry(ShapeId id, const ShapeDef& def) override;
    void SetStaticShapePose(ShapeId id, const Vector3& position, const Quaternion& rotation) override;
    ShapeDef GetShapeDef(ShapeId id) const override;
    BodyId GetShapeBody(ShapeId id) const override;
    uint64_t GetShapeUserData(ShapeId id) const override;

    // Joints
    JointId CreateSpringJoint(const SpringJointDef& def) override;
    JointId CreateFixedJoint(const FixedJointDef& def) override;
    JointId CreateConfigurableJoint(const ConfigurableJointDef& def) override;
    JointId CreateCharacterJoint(const CharacterJointDef& def) override;
    void DestroyJoint(JointId id) override;
    bool JointExists(JointId id) const override { return FindJoint(id) != nullptr; }
    JointKind GetJointKind(JointId id) const override;
    void SetSpringJoint(JointId id, const SpringJointDef& def) override;
    bool GetSpringJoint(JointId id, SpringJointDef& out) const override;
    bool GetConfigurableJoint(JointId id, ConfigurableJointDef& out) const override;
    bool GetCharacterJoint(JointId id, CharacterJointDef& out) const override;
    void SetConnectedBody(JointId id, BodyId connectedBody) override;
    void SetJointOwnerPose(JointId id, const Vector3& position, const Quaternion& rotation) override;
    bool IsJointBroken(JointId id) const override;
    uint64_t JointBreakCount() const override { return _jointBreaks; }
    Vector3 GetJointAnchorWorld(JointId id) const override;
    Vector3 GetJointConnectedAnchorWorld(JointId id) const override;
    uint64_t GetJointUserData(JointId id) const override;

    // Cloth
    ClothId CreateCloth(const ClothDef& def) override;
    void DestroyCloth(ClothId id) override;
    bool ClothExists(ClothId id) const override { return FindCloth(id) != nullptr; }
    void SetClothEnabled(ClothId id, bool enabled) override;
    void SetClothPose(ClothId id, const Vector3& position, const Quaternion& rotation) override;
    void SetClothScales(ClothId id, float worldVelocityScale, float worldAccelerationScale) override;
    void ClearClothTransformMotion(ClothId id) override;
    std::vector<Vector3> GetClothNodes(ClothId id) const override;
    uint64_t GetClothUserData(ClothId id) const override;

    // Queries
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                 RaycastHit& hit, bool hitTriggers = false) const override;

    // ---- Backend internals (used across the implementation files) ----
    BodyRecord* FindBody(BodyId id) const;
    BodyRecord* FindBody(uint32_t id) const { return FindBody(BodyId{id}); }
    ShapeRecord* FindShape(ShapeId id) const;
    ShapeRecord* FindShape(uint32_t id) const { return FindShape(ShapeId{id}); }
    JointRecord* FindJoint(JointId id) const;
    ClothRecord* FindCloth(ClothId id) const;
    // Whether two collision objects may form a broadphase pair.
    bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
    // The shape a collision object (and compound child index) stands for.
    ShapeId ShapeOf(const ObjectTag& tag, int childIndex) const;
    // Inside the step, between the solver and the bodies' move: bounds angular speeds.
    void BeforeIntegration();
    // Inside the step, right after the bodies' move: projects the joints.
    void AfterIntegration();

private:
    static void PreTick(btDynamicsWorld* world, btScalar timeStep);
    void OnPreTick(btScalar timeStep);
    void ScanTriggers();
    // The watchdog, which also counts the unsleeping dynamic bodies.
    void RunWatchdog();
    size_t CountUnsleepingDynamic() const;
    // Projection (BulletProjection.cpp)
    void PlanProjection(JointRecord& joint, const btTransform& frameConnected, const btTransform& frameOwner);
    void PlanJointLimits(JointRecord& joint);
    void OrderProjection();
    void ProjectJoint(btTypedConstraint& constraint, const JointProjection& p, bool moveOwner);

    // Bodies
    btTransform BodyWorldTransform(const BodyRecord& body) const;  // engine pose of the object
    void PlaceBody(BodyRecord& body, const btTransform& engineWorld, bool keepKinematicVelocity);
    void RebuildBody(BodyRecord& body);
    void ApplyMassProps(BodyRecord& body);
    void AddBodyToWorld(BodyRecord& body);
    void RemoveBodyFromWorld(BodyRecord& body);
    void ApplyBodyMaterial(BodyRecord& body);
    bool BodyActiveInWorld(const BodyRecord& body) const { return body.inWorld; }

    // Shapes
    void BuildShapeGeometry(ShapeRecord& shape);
    btTransform ShapeLocalTransform(const ShapeRecord& shape) const;  // in the owner body's engine frame
    void RefreshShapeObject(ShapeRecord& shape);                      // adds/removes/places a static or trigger object
    void PlaceTrigger(ShapeRecord& shape);
    void ApplyShapeMaterial(ShapeRecord& shape);
    MaterialDef MaterialOf(const ShapeRecord& shape) const;
    void RefreshShapesOf(BodyRecord& body);
    void DiscardShape(ShapeRecord& shape);  // removes its object and frees the record

    // Joints
    JointId AddJoint(JointKind kind, AnyJointDef def, const JointDef& common);
    void ComputeJointFrames(JointRecord& joint);
    void RebuildJoint(JointRecord& joint);
    void RemoveConstraint(JointRecord& joint);
    void RefreshJointsOf(BodyId body);
    void WakeJoined(JointRecord& joint);
    void WakeIsland(BodyId start);
    btRigidBody* SideBody(BodyId id) const;  // null when the side is the world or unusable
    btTransform BulletFrame(BodyId body, const btTransform& engineFrame) const;
    static const JointDef& Common(const AnyJointDef& def);
    static JointDef& Common(AnyJointDef& def);

    // Cloth
    void AddClothToWorld(ClothRecord& cloth);
    void RemoveClothFromWorld(ClothRecord& cloth);
    void MoveCloth(ClothRecord& cloth);

    WorldDef _def;
    std::unique_ptr<btSoftBodyRigidBodyCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btOverlapFilterCallback> _filter;
    std::unique_ptr<btSoftRigidDynamicsWorld> _world;

    std::vector<std::unique_ptr<MaterialRecord>> _materials;
    Records<BodyRecord> _bodies;
    Records<ShapeRecord> _shapes;
    Records<JointRecord> _joints;
    Records<ClothRecord> _cloths;

    StepCallback _preStep;
    TriggerCallback _triggerCallback;
    std::vector<TriggerContact> _triggerContacts;
    uint64_t _stepCount = 0;
    uint64_t _watchdogTrips = 0;
    uint64_t _jointBreaks = 0;
    size_t _unsleepingDynamic = 0;
    // Projecting joints in the order of the joint trees from their held bodies,
    // each with the side it moves (true: the owner); rebuilt after joints change.
    std::vector<ProjectionStep> _projectionOrder;
    bool _projectionDirty = true;
    // Every joint's (owner, connected) body handles, for WakeIsland, and its
    // scratch: the island found so far and a stamp per body handle.
    std::vector<std::pair<uint32_t, uint32_t>> _jointPairs;
    bool _jointPairsDirty = true;
    std::vector<uint32_t> _islandQueue;
    uint64_t _islandStamp = 0;
};

}  // namespace Engine::BulletPhysics
