#include "engine/physics/PhysicsSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Cloth.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

namespace Engine {

namespace {

template <class T>
void Erase(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

template <class T>
T* Resolve(uint64_t userData) {
    ObjectHandle handle{uint32_t(userData & 0xFFFFFFFFu), uint32_t(userData >> 32)};
    return dynamic_cast<T*>(ObjectRegistry::Resolve(handle));
}

}  // namespace

PhysicsSystem::PhysicsSystem() : _world(PhysicsWorld::Create()) {}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::Current() { return Runtime::Current().System<PhysicsSystem>(); }

uint64_t PhysicsSystem::UserDataOf(const Object& object) {
    const ObjectHandle h = object.Handle();
    return uint64_t(h.index) | (uint64_t(h.generation) << 32);
}

Collider* PhysicsSystem::ColliderOf(ShapeId shape) const {
    if (!shape || shape.value > _shapeOwners.size() || !_world->ShapeExists(shape)) return nullptr;
    return _shapeOwners[shape.value - 1];
}

void PhysicsSystem::SetShapeOwner(ShapeId shape, Collider* collider) {
    if (!shape) return;
    if (shape.value > _shapeOwners.size()) _shapeOwners.resize(shape.value, nullptr);
    _shapeOwners[shape.value - 1] = collider;
}

Rigidbody* PhysicsSystem::RigidbodyOf(BodyId body) const {
    if (!_world->BodyExists(body)) return nullptr;
    return Resolve<Rigidbody>(_world->GetBodyUserData(body));
}

MaterialId PhysicsSystem::MaterialFor(const std::shared_ptr<PhysicMaterial>& material) {
    if (!material) return {};
    MaterialDef def{std::max(0.0f, material->dynamicFriction), std::clamp(material->bounciness, 0.0f, 1.0f)};
    for (MaterialEntry& entry : _materials) {
        if (entry.key != material.get() || entry.asset.lock() != material) continue;
        // The asset may have been edited since: the server follows.
        const MaterialDef current = _world->GetMaterial(entry.id);
        if (current.friction != def.friction || current.bounciness != def.bounciness) _world->SetMaterial(entry.id, def);
        return entry.id;
    }
    // Forget entries whose asset is gone, so a new asset at the same address is not taken for it.
    std::erase_if(_materials, [](const MaterialEntry& e) { return e.asset.expired(); });
    MaterialEntry entry{material, material.get(), _world->CreateMaterial(def)};
    _materials.push_back(entry);
    return entry.id;
}

void PhysicsSystem::Add(Rigidbody& body) {
    _bodies.push_back(&body);
    _bodiesDirty = true;
    _attachmentsDirty = true;
    ++_bodyGeneration;
}

void PhysicsSystem::Remove(Rigidbody& body) {
    Erase(_bodies, &body);
    _attachmentsDirty = true;
    ++_bodyGeneration;
}

void PhysicsSystem::Add(Collider& collider) {
    _colliders.push_back(&collider);
    _attachmentsDirty = true;
}

void PhysicsSystem::Remove(Collider& collider) { Erase(_colliders, &collider); }

void PhysicsSystem::Add(Joint& joint) {
    _joints.push_back(&joint);
    ++_changes;
}

void PhysicsSystem::Remove(Joint& joint) {
    Erase(_joints, &joint);
    ++_changes;
}

void PhysicsSystem::Add(Cloth& cloth) {
    _cloths.push_back(&cloth);
    ++_changes;
}

void PhysicsSystem::Remove(Cloth& cloth) {
    Erase(_cloths, &cloth);
    ++_changes;
}

void PhysicsSystem::SortBodies() {
    std::stable_sort(_bodies.begin(), _bodies.end(),
                     [](const Rigidbody* a, const Rigidbody* b) { return a->_depth < b->_depth; });
    _bodiesDirty = false;
}

PhysicsSystem::SyncStamp PhysicsSystem::CurrentStamp() const {
    return {Transform::AnyChangeCount(), GameObject::LayerChangeCount(), _bodyGeneration, _changes};
}

void PhysicsSystem::Sync() {
    // Nothing moved, came, went or changed its settings since the last sync:
    // the world is up to date (the common case for a resting or simulated-only scene).
    const SyncStamp stamp = CurrentStamp();
    if (stamp == _synced && !_bodiesDirty && !_attachmentsDirty) return;
    _synced = stamp;
    PhysicsWorld& world = *_world;
    if (_bodiesDirty) SortBodies();
    if (_attachmentsDirty) {
        _attachmentsDirty = false;
        for (Collider* collider : _colliders) {
            Rigidbody* body = collider->AttachedRigidbody();
            const BodyId id = body ? body->Id() : BodyId{};
            if (!collider->_shape || collider->_attached.Get() != body || collider->_shapeBody != id ||
                !world.ShapeExists(collider->_shape))
                collider->Rebuild(world, body);
        }
    }
    // Bodies first: joints built below take the poses code gave them as their rest pose.
    for (Rigidbody* body : _bodies) body->PushTransform(world);
    for (Collider* collider : _colliders) collider->Track(world);
    for (Cloth* cloth : _cloths) cloth->PushTransform(world);
    // A joint may destroy itself while syncing (never), but iterate over a copy's size anyway.
    for (size_t i = 0; i < _joints.size(); ++i) _joints[i]->Sync(world);
}

void PhysicsSystem::SimulatePhysics(float) {
    Sync();
    _world->Step();
    WriteBackPoses();
    BreakJoints();
}

namespace {

bool BelowBody(const Transform& t) {
    for (const Transform* p = t.Parent(); p; p = p->Parent())
        if (const auto* body = p->GetGameObject().GetComponent<Rigidbody>(); body && body->Id()) return true;
    return false;
}

}  // namespace

void PhysicsSystem::FindRiders() {
    const uint64_t at[3] = {_bodyGeneration, _changes, Transform::ParentChangeCount()};
    if (std::equal(at, at + 3, _ridersAt)) return;
    std::copy(at, at + 3, _ridersAt);
    for (Rigidbody* body : _bodies) body->_belowBody = BelowBody(body->GetTransform());
    _anchorRiders = false;
    for (Joint* joint : _joints)
        if (!joint->OwnBody() && BelowBody(joint->GetTransform())) _anchorRiders = true;
    for (Cloth* cloth : _cloths)
        if (BelowBody(cloth->GetTransform())) _anchorRiders = true;
}

void PhysicsSystem::WriteBackPoses() {
    // The writes below are the world's own motion; when nothing else moved
    // since the sync and nothing Sync follows rides on a written body, the
    // next sync has nothing to apply for them.
    if (_world->UnsleepingDynamicBodies() == 0) return;  // nothing to write
    const bool unmovedSinceSync = Transform::AnyChangeCount() == _synced.transforms;
    FindRiders();
    bool riders = _anchorRiders;
    _written.clear();
    for (Rigidbody* body : _bodies) {
        if (body->_isKinematic || _world->IsSleeping(body->_body)) {
            riders = riders || body->_belowBody;
            continue;
        }
        const Pose pose = _world->GetPose(body->_body);
        body->GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
        _written.push_back(body);
    }
    // After every write: a parent's write moved its children's transforms too.
    for (Rigidbody* body : _written) body->RecordTransform();
    if (unmovedSinceSync && !riders) _synced.transforms = Transform::AnyChangeCount();
}

void PhysicsSystem::BreakJoints() {
    const uint64_t breaks = _world->JointBreakCount();
    if (breaks == _brokenSeen) return;
    _brokenSeen = breaks;
    for (Joint* joint : _joints) {
        if (!joint->_joint || !_world->IsJointBroken(joint->_joint) || joint->IsDestroyRequested()) continue;
        Log::Info("Physics: the joint on \"{}\" broke", joint->GetGameObject().Name());
        Object::Destroy(joint);
    }
}

void PhysicsSystem::AfterPhysicsStep() {
    const auto contacts = _world->TriggerContacts();
    if (contacts.empty()) return;
    // Handles, not pointers: a callback may disable or destroy what later reports name.
    _triggerPairs.clear();
    for (const TriggerContact& contact : contacts) {
        Collider* trigger = ColliderOf(contact.trigger);
        Collider* other = ColliderOf(contact.other);
        if (trigger && other) _triggerPairs.emplace_back(trigger->Handle(), other->Handle());
    }
    // Every report resolves its colliders again: a callback may disable,
    // add or destroy components, the colliders themselves included.
    auto live = [](ObjectHandle h) {
        auto* collider = static_cast<Collider*>(ObjectRegistry::Resolve(h));
        return collider && collider->IsActiveAndEnabled() ? collider : nullptr;
    };
    auto deliver = [this, &live](ObjectHandle targetHandle, ObjectHandle otherHandle) {
        auto* target = static_cast<Collider*>(ObjectRegistry::Resolve(targetHandle));
        if (!target) return;
        _receivers.clear();
        for (const Component* c : target->GetGameObject().Components()) _receivers.push_back(c->Handle());
        for (const ObjectHandle h : _receivers) {
            auto* c = static_cast<Component*>(ObjectRegistry::Resolve(h));
            Collider* other = live(otherHandle);
            if (c && other && c->IsActiveAndEnabled())
                Log::Guarded("OnTriggerStay", [c, other] { c->OnTriggerStay(*other); });
        }
    };
    for (size_t i = 0; i < _triggerPairs.size(); ++i) {
        const auto [triggerHandle, otherHandle] = _triggerPairs[i];
        if (!live(triggerHandle) || !live(otherHandle)) continue;
        deliver(triggerHandle, otherHandle);
        deliver(otherHandle, triggerHandle);
    }
}

}  // namespace Engine
