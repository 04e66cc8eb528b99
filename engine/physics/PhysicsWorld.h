#pragma once
// The physics server: a world of bodies, shapes, joints and cloth addressed by
// handles. Backend-neutral; the implementation behind Create() is private to
// engine/physics. Units: m, kg, s; angles in degrees unless a name says rad.
//
// Calls with a stale or none handle do nothing and return defaults; bad
// definitions are logged (naming the call and the field) and refused.
// Not thread-safe: use one world from one thread.

#include "engine/physics/BodyDef.h"
#include "engine/physics/ClothDef.h"
#include "engine/physics/JointDefs.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/ShapeDef.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace Engine {

struct WorldDef {
    Vector3 gravity{0.0f, -9.81f, 0.0f};  // m/s^2
    float fixedStep = 0.02f;              // s, the one step Step() advances
    int solverIterations = 10;            // contacts
    // Per-constraint solver sweeps. A puppet hanging by one hand loads its
    // lightest bodies with the whole weight; the rigid joints run their last
    // sweeps alone, after the ropes and contacts, and close what those left
    // open: with joints at 28 and ropes at 10 the joints on that chain stay
    // within about 1 mm (joints at 24: 1.4 mm; ropes at 20 too: 1.6 mm).
    int jointIterations = 28;  // fixed, configurable, character
    int ropeIterations = 10;   // spring joints
    // The solver stops sweeping once the squared impulse change of a sweep
    // falls below this (N^2 s^2): a settled scene needs only a few sweeps.
    // Some larger values left fallen puppets with joints open by over 1 cm.
    float solverResidual = 1e-5f;
    // Bodies faster than this (m/s) or with a non-finite state are put back
    // where they were before the step, at rest; 0 turns the watchdog off.
    float watchdogSpeed = 50.0f;
};

class PhysicsWorld {
public:
    using StepCallback = std::function<void(PhysicsWorld&)>;
    using TriggerCallback = std::function<void(const TriggerContact&)>;

    // A new, empty world on the default backend.
    static std::unique_ptr<PhysicsWorld> Create(const WorldDef& def = {});
    virtual ~PhysicsWorld() = default;

    // ---- Stepping -------------------------------------------------------
    // Advances exactly one fixed step: pre-step hook, simulation, trigger scan.
    virtual void Step() = 0;
    // The fixed step length in s.
    virtual float FixedStep() const = 0;
    // Steps taken since creation.
    virtual uint64_t StepCount() const = 0;
    // Runs inside every step before the simulation (forces added here count for that step).
    virtual void SetPreStepCallback(StepCallback callback) = 0;
    // Receives every trigger contact of a step, after the simulation, in a stable order.
    virtual void SetTriggerCallback(TriggerCallback callback) = 0;
    // The trigger contacts of the last step; valid until the next Step().
    virtual std::span<const TriggerContact> TriggerContacts() const = 0;
    // How many body restorations the watchdog has made since creation.
    virtual uint64_t WatchdogTrips() const = 0;
    // Dynamic bodies not asleep in the world (awake, or out of it) when the
    // last step ended: none means no dynamic body moved.
    virtual size_t UnsleepingDynamicBodies() const = 0;
    virtual void SetGravity(const Vector3& gravity) = 0;
    virtual Vector3 Gravity() const = 0;
    // Hash of every body pose and velocity and every cloth node (bit exact).
    virtual uint64_t StateHash() const = 0;

    // ---- Materials ------------------------------------------------------
    // A material shared by any number of shapes; lives as long as the world.
    virtual MaterialId CreateMaterial(const MaterialDef& def) = 0;
    // Changes a material; every shape using it follows.
    virtual void SetMaterial(MaterialId id, const MaterialDef& def) = 0;
    virtual MaterialDef GetMaterial(MaterialId id) const = 0;

    // ---- Rigid bodies ---------------------------------------------------
    // A new body; it has no collision volume until shapes are added to it.
    virtual BodyId CreateBody(const BodyDef& def) = 0;
    // Removes a body with its shapes; joints on it go slack until destroyed.
    virtual void DestroyBody(BodyId id) = 0;
    virtual bool BodyExists(BodyId id) const = 0;
    // A disabled body, with its shapes and joints, takes no part in the world.
    virtual void SetBodyEnabled(BodyId id, bool enabled) = 0;
    virtual bool IsBodyEnabled(BodyId id) const = 0;
    // World pose of the body's object.
    virtual Pose GetPose(BodyId id) const = 0;
    // Teleports the body (velocities kept; a kinematic body gets no velocity).
    virtual void SetPose(BodyId id, const Vector3& position, const Quaternion& rotation) = 0;
    // Moves a kinematic body to this pose over the next step, pushing what it meets.
    virtual void MoveKinematic(BodyId id, const Vector3& position, const Quaternion& rotation) = 0;
    virtual Vector3 GetLinearVelocity(BodyId id) const = 0;  // m/s
    virtual void SetLinearVelocity(BodyId id, const Vector3& velocity) = 0;
    virtual Vector3 GetAngularVelocity(BodyId id) const = 0;  // rad/s
    virtual void SetAngularVelocity(BodyId id, const Vector3& velocity) = 0;
    // Adds a force for the next step only; a non-zero force wakes the body.
    virtual void AddForce(BodyId id, const Vector3& force, ForceMode mode = ForceMode::Force) = 0;
    virtual void SetMass(BodyId id, float mass) = 0;
    virtual float GetMass(BodyId id) const = 0;
    virtual void SetDrag(BodyId id, float drag, float angularDrag) = 0;
    virtual void SetUseGravity(BodyId id, bool useGravity) = 0;
    virtual bool GetUseGravity(BodyId id) const = 0;
    virtual void SetKinematic(BodyId id, bool kinematic) = 0;
    virtual bool IsKinematic(BodyId id) const = 0;
    virtual bool IsSleeping(BodyId id) const = 0;
    // Wakes the body; its island follows in the next step.
    virtual void WakeUp(BodyId id) = 0;
    // Stops the body and puts it to sleep (an awake island wakes it again).
    virtual void Sleep(BodyId id) = 0;
    // The angular speed the body is held below (rad/s); 0 or infinity: unbounded.
    virtual void SetMaxAngularSpeed(BodyId id, float radiansPerSecond) = 0;
    // Speeds below which the body may fall asleep (m/s, rad/s); 0 keeps it awake.
    virtual void SetSleepThresholds(BodyId id, float linearSpeed, float angularSpeed) = 0;
    // Centre of mass in the body's local frame, m.
    virtual Vector3 GetCenterOfMass(BodyId id) const = 0;
    virtual uint64_t GetBodyUserData(BodyId id) const = 0;
    // Live bodies in creation order.
    virtual std::vector<BodyId> Bodies() const = 0;

    // ---- Shapes ---------------------------------------------------------
    // A shape on `body`, or a static one when body is none.
    virtual ShapeId CreateShape(BodyId body, const ShapeDef& def) = 0;
    virtual void DestroyShape(ShapeId id) = 0;
    virtual bool ShapeExists(ShapeId id) const = 0;
    // A disabled shape neither collides nor reports.
    virtual void SetShapeEnabled(ShapeId id, bool enabled) = 0;
    virtual bool IsShapeEnabled(ShapeId id) const = 0;
    virtual void SetShapeTrigger(ShapeId id, bool isTrigger) = 0;
    virtual void SetShapeMaterial(ShapeId id, MaterialId material) = 0;
    virtual void SetShapeLayer(ShapeId id, uint32_t layer) = 0;
    // Replaces the geometry fields (type, centre, radius, size, height, scale, pose).
    virtual void SetShapeGeometry(ShapeId id, const ShapeDef& def) = 0;
    // Moves a static shape (a shape without a body) to a new world pose.
    virtual void SetStaticShapePose(ShapeId id, const Vector3& position, const Quaternion& rotation) = 0;
    virtual ShapeDef GetShapeDef(ShapeId id) const = 0;
    virtual BodyId GetShapeBody(ShapeId id) const = 0;
    virtual uint64_t GetShapeUserData(ShapeId id) const = 0;

    // ---- Joints ---------------------------------------------------------
    // Creating, changing or destroying a joint wakes every body joined to it.
    // Projection: after the solver, a projecting joint open past its distance (or angle) has the side away
    // from the held body (a world or kinematic side, else the heaviest of its joint tree) moved back onto it
    // and its velocity along the error removed, parents first.
    virtual JointId CreateSpringJoint(const SpringJointDef& def) = 0;
    virtual JointId CreateFixedJoint(const FixedJointDef& def) = 0;
    virtual JointId CreateConfigurableJoint(const ConfigurableJointDef& def) = 0;
    virtual JointId CreateCharacterJoint(const CharacterJointDef& def) = 0;
    virtual void DestroyJoint(JointId id) = 0;
    virtual bool JointExists(JointId id) const = 0;
    virtual JointKind GetJointKind(JointId id) const = 0;
    // Replaces a spring joint's settings (connection, spring, damper, distances).
    virtual void SetSpringJoint(JointId id, const SpringJointDef& def) = 0;
    // The settings a spring joint runs with (false for other kinds).
    virtual bool GetSpringJoint(JointId id, SpringJointDef& out) const = 0;
    virtual bool GetConfigurableJoint(JointId id, ConfigurableJointDef& out) const = 0;
    virtual bool GetCharacterJoint(JointId id, CharacterJointDef& out) const = 0;
    // Ties the joint to another body (none: the world); the present pose becomes its rest pose.
    virtual void SetConnectedBody(JointId id, BodyId connectedBody) = 0;
    // Moves the world frame of a joint whose owner has no body (takes effect in the next step).
    virtual void SetJointOwnerPose(JointId id, const Vector3& position, const Quaternion& rotation) = 0;
    // Whether the joint has broken under its break force.
    virtual bool IsJointBroken(JointId id) const = 0;
    // How many joints have broken since creation.
    virtual uint64_t JointBreakCount() const = 0;
    // World positions of the two anchors (owner side, connected side), m.
    virtual Vector3 GetJointAnchorWorld(JointId id) const = 0;
    virtual Vector3 GetJointConnectedAnchorWorld(JointId id) const = 0;
    virtual uint64_t GetJointUserData(JointId id) const = 0;

    // ---- Cloth ----------------------------------------------------------
    virtual ClothId CreateCloth(const ClothDef& def) = 0;
    virtual void DestroyCloth(ClothId id) = 0;
    virtual bool ClothExists(ClothId id) const = 0;
    virtual void SetClothEnabled(ClothId id, bool enabled) = 0;
    // The owner's present pose; the next step applies the motion since the last one.
    virtual void SetClothPose(ClothId id, const Vector3& position, const Quaternion& rotation) = 0;
    virtual void SetClothScales(ClothId id, float worldVelocityScale, float worldAccelerationScale) = 0;
    // The next step treats the present owner pose as unmoved: the sheet jumps with it.
    virtual void ClearClothTransformMotion(ClothId id) = 0;
    // World positions of every node, in node index order.
    virtual std::vector<Vector3> GetClothNodes(ClothId id) const = 0;
    virtual uint64_t GetClothUserData(ClothId id) const = 0;

    // ---- Queries --------------------------------------------------------
    // The first shape on the ray within maxDistance whose layer is in layerMask;
    // trigger shapes count only when hitTriggers is set.
    virtual bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                         uint32_t layerMask, RaycastHit& hit, bool hitTriggers = false) const = 0;
};

}  // namespace Engine
