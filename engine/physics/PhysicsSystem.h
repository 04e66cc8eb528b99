#pragma once
// The bridge between physics components and the physics server: one world per
// runtime. Before every fixed step it brings the world up to date with the
// components (new colliders, joints, changed settings) and with transforms
// that code moved (teleports, kinematic moves, body-less joint anchors, cloth
// owners); after the step it writes the bodies' poses back to their
// transforms and reports trigger contacts to both objects' components.
//
// Components register themselves in OnEnable and leave in OnDisable; nothing
// else needs to call the registration functions.

#include "engine/core/EngineSystem.h"
#include "engine/core/ObjectHandle.h"
#include "engine/physics/PhysicsWorld.h"

#include <memory>
#include <utility>
#include <vector>

namespace Engine {

class Cloth;
class Collider;
class Joint;
class PhysicMaterial;
class Rigidbody;

class PhysicsSystem final : public EngineSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The current runtime's system (made on first use).
    static PhysicsSystem& Current();

    PhysicsWorld& World() { return *_world; }
    const PhysicsWorld& World() const { return *_world; }

    // Applies pending component changes and code-moved transforms to the
    // world. Runs before every step and every query; cheap when nothing changed.
    void Sync();

    // The component behind a server handle (nullptr when none or gone).
    Collider* ColliderOf(ShapeId shape) const;
    Rigidbody* RigidbodyOf(BodyId body) const;

    // The server material for a shared physic material (none for nullptr).
    MaterialId MaterialFor(const std::shared_ptr<PhysicMaterial>& material);

    // EngineSystem
    void SimulatePhysics(float stepSeconds) override;
    void AfterPhysicsStep() override;

    // Registration, from the components' OnEnable / OnDisable.
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Joint& joint);
    void Remove(Joint& joint);
    void Add(Cloth& cloth);
    void Remove(Cloth& cloth);
    // A body appeared or went, or a collider moved between bodies: colliders
    // re-home to their nearest body at the next Sync.
    void MarkAttachmentsDirty() { _attachmentsDirty = true; }
    // Changes whenever a body joins or leaves, so that components may keep
    // the body they looked up until then.
    uint64_t BodyGeneration() const { return _bodyGeneration; }
    // A joint's settings changed: the next Sync looks at the joints again.
    void JointsChanged() { ++_changes; }
    // From Collider: the component behind a server shape (nullptr: none now).
    void SetShapeOwner(ShapeId shape, Collider* collider);

    // User data that names a component for the server (its object handle).
    static uint64_t UserDataOf(const class Object& object);

private:
    // What Sync depends on; equal stamps mean there is nothing to apply.
    struct SyncStamp {
        uint64_t transforms = ~uint64_t(0);
        uint64_t layers = 0;
        uint64_t bodies = 0;
        uint64_t changes = 0;
        bool operator==(const SyncStamp&) const = default;
    };
    SyncStamp CurrentStamp() const;
    void SortBodies();
    void WriteBackPoses();
    void BreakJoints();
    // Whether writing the bodies' poses can move something Sync follows
    // (a body-less joint anchor, a cloth or an unwritten body below a body).
    void FindRiders();

    std::unique_ptr<PhysicsWorld> _world;
    // Bodies parents-first, so that writing a child's world pose after its
    // parent's keeps both; the rest in the order they were enabled.
    std::vector<Rigidbody*> _bodies;
    std::vector<Collider*> _colliders;
    std::vector<Joint*> _joints;
    std::vector<Cloth*> _cloths;
    bool _bodiesDirty = false;
    bool _attachmentsDirty = false;
    uint64_t _bodyGeneration = 0;
    uint64_t _changes = 0;  // joints and cloths joining or leaving, joint settings
    SyncStamp _synced;
    // Riders, as of these membership and parent-change counts.
    bool _anchorRiders = false;
    uint64_t _ridersAt[3] = {~uint64_t(0), 0, 0};
    uint64_t _brokenSeen = 0;  // the world's joint break count when last looked
    struct MaterialEntry {
        std::weak_ptr<PhysicMaterial> asset;
        const PhysicMaterial* key = nullptr;
        MaterialId id;
    };
    std::vector<MaterialEntry> _materials;
    std::vector<Collider*> _shapeOwners;                               // by shape handle - 1
    std::vector<Rigidbody*> _written;                                  // scratch
    std::vector<std::pair<ObjectHandle, ObjectHandle>> _triggerPairs;  // scratch
    std::vector<ObjectHandle> _receivers;                              // scratch
};

}  // namespace Engine
