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
    if (!_world->ShapeExists(shape)) return nullptr;
    return Resolve<Collider>(_world->GetShapeUserData(shape));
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
}

void PhysicsSystem::Remove(Rigidbody& body) {
    Erase(_bodies, &body);
    _attachmentsDirty = true;
}

void PhysicsSystem::Add(Collider& collider) {
    _colliders.push_back(&collider);
    _attachmentsDirty = true;
}

void PhysicsSystem::Remove(Collider& collider) { Erase(_colliders, &collider); }

void PhysicsSystem::Add(Joint& joint) { _joints.push_back(&joint); }

void PhysicsSystem::Remove(Joint& joint) { Erase(_joints, &joint); }

void PhysicsSystem::Add(Cloth& cloth) { _cloths.push_back(&cloth); }

void PhysicsSystem::Remove(Cloth& cloth) { Erase(_cloths, &cloth); }

void PhysicsSystem::SortBodies() {
    std::stable_sort(_bodies.begin(), _bodies.end(),
                     [](const Rigidbody* a, const Rigidbody* b) { return a->_depth < b->_depth; });
    _bodiesDirty = false;
}

void PhysicsSystem::Sync() {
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

void PhysicsSystem::WriteBackPoses() {
    _written.clear();
    for (Rigidbody* body : _bodies) {
        if (body->_isKinematic || _world->IsSleeping(body->_body)) continue;
        const Pose pose = _world->GetPose(body->_body);
        body->GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
        _written.push_back(body);
    }
    // After every write: a parent's write moved its children's transforms too.
    for (Rigidbody* body : _written) body->RecordTransform();
}

void PhysicsSystem::BreakJoints() {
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
    std::vector<std::pair<ObjectHandle, ObjectHandle>> pairs;
    pairs.reserve(contacts.size());
    for (const TriggerContact& contact : contacts) {
        Collider* trigger = Resolve<Collider>(contact.triggerUserData);
        Collider* other = Resolve<Collider>(contact.otherUserData);
        if (trigger && other) pairs.emplace_back(trigger->Handle(), other->Handle());
    }
    std::vector<Component*> receivers;
    auto deliver = [&receivers](GameObject& target, Collider& otherCollider) {
        receivers = target.Components();
        for (Component* c : receivers) {
            const ObjectHandle h = c->Handle();
            if (ObjectRegistry::Resolve(h) == c && c->IsActiveAndEnabled() && otherCollider.IsActiveAndEnabled())
                Log::Guarded("OnTriggerStay", [c, &otherCollider] { c->OnTriggerStay(otherCollider); });
        }
    };
    for (const auto& [triggerHandle, otherHandle] : pairs) {
        auto* trigger = static_cast<Collider*>(ObjectRegistry::Resolve(triggerHandle));
        auto* other = static_cast<Collider*>(ObjectRegistry::Resolve(otherHandle));
        if (!trigger || !other || !trigger->IsActiveAndEnabled() || !other->IsActiveAndEnabled()) continue;
        deliver(trigger->GetGameObject(), *other);
        deliver(other->GetGameObject(), *trigger);
    }
}

}  // namespace Engine
