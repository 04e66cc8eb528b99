// Which objects may meet, which trigger contacts a step reports, and rays.
#include "engine/physics/bullet/BulletWorld.h"

#include <algorithm>
#include <cmath>

namespace Engine::BulletPhysics {

namespace {

// Reads the tag stored as the object's user pointer; null when there is no object or no tag was
// set.
const ObjectTag* TagOf(const btCollisionObject* object) {
    return object ? static_cast<const ObjectTag*>(object->getUserPointer()) : nullptr;
}

}  // namespace

// Decides whether two objects may collide or overlap. The tests run from the most general refusal
// to the dynamic check, and the trigger rule must come before that check, since a trigger may also
// meet a kinematic body.
bool BulletWorld::PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
    const ObjectTag* ta = TagOf(a);
    const ObjectTag* tb = TagOf(b);
    if (!ta || !tb) return false;
    if (ta->kind == ObjectKind::Cloth || tb->kind == ObjectKind::Cloth) return false;
    // Body 0 stands for no body, so two objects without one don't count as belonging together.
    if (ta->body != 0 && ta->body == tb->body) return false;  // a body and its own trigger
    // At least one side must belong to a body: a free trigger ignores static shapes and other free
    // triggers.
    if (ta->kind == ObjectKind::Trigger || tb->kind == ObjectKind::Trigger) return ta->body != 0 || tb->body != 0;
    auto dynamic = [this](const ObjectTag* tag) {
        if (tag->kind != ObjectKind::Body) return false;
        BodyRecord* body = FindBody(tag->body);
        return body && !body->def.isKinematic;
    };
    // Pairs of static shapes and kinematic bodies are dropped, as neither side could be pushed.
    return dynamic(ta) || dynamic(tb);
}

// Turns a Bullet hit into the engine's shape. Static shapes and triggers carry their handle in the
// tag, while a body needs the child index looked up in the children list that RebuildBody fills.
ShapeId BulletWorld::ShapeOf(const ObjectTag& tag, int childIndex) const {
    if (tag.kind != ObjectKind::Body) return ShapeId{tag.shape};
    BodyRecord* body = FindBody(tag.body);
    if (!body || body->children.empty()) return {};
    // Bullet may report no usable child index, for instance -1; the body's first solid shape then
    // stands in.
    if (childIndex < 0 || size_t(childIndex) >= body->children.size()) return ShapeId{body->children.front()};
    return ShapeId{body->children[size_t(childIndex)]};
}

// Rebuilds the list of trigger overlaps from the dispatcher's current contact manifolds, leaving
// it sorted and without duplicates.
void BulletWorld::ScanTriggers() {
    _triggerContacts.clear();
    const int count = _dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        const ObjectTag* t0 = TagOf(o0);
        const ObjectTag* t1 = TagOf(o1);
        if (!t0 || !t1) continue;
        const bool trigger0 = t0->kind == ObjectKind::Trigger;
        const bool trigger1 = t1->kind == ObjectKind::Trigger;
        if (!trigger0 && !trigger1) continue;
        // A resting pair keeps its old manifold; it does not count as staying inside.
        if (!o0->isActive() && !o1->isActive()) continue;
        int inside = -1;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            // Manifolds can also hold points that are close but still apart. Only a negative
            // distance means real overlap, and one such point is enough.
            if (manifold->getContactPoint(p).getDistance() < 0) {
                inside = p;
                break;
            }
        }
        if (inside < 0) continue;
        const btManifoldPoint& point = manifold->getContactPoint(inside);
        ShapeId s0 = ShapeOf(*t0, point.m_index0);
        ShapeId s1 = ShapeOf(*t1, point.m_index1);
        if (!s0 || !s1) continue;
        TriggerContact contact;
        // When both are triggers the lower id takes the trigger role, so shapes 3 and 7 are
        // reported as trigger 3 and other 7 whichever way round Bullet holds them.
        if (trigger0 && (!trigger1 || s0 < s1)) {
            contact.trigger = s0;
            contact.other = s1;
        } else {
            contact.trigger = s1;
            contact.other = s0;
        }
        contact.triggerUserData = GetShapeUserData(contact.trigger);
        contact.otherUserData = GetShapeUserData(contact.other);
        _triggerContacts.push_back(contact);
    }
    // Makes the order independent of how Bullet stores its manifolds, and brings equal contacts
    // together, which std::unique needs.
    std::sort(_triggerContacts.begin(), _triggerContacts.end(), [](const TriggerContact& a, const TriggerContact& b) {
        return a.trigger != b.trigger ? a.trigger < b.trigger : a.other < b.other;
    });
    _triggerContacts.erase(std::unique(_triggerContacts.begin(), _triggerContacts.end()), _triggerContacts.end());
}

namespace {

// Closest hit whose shape layer is in the mask; cloth is skipped, and triggers
// unless asked for.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    RayCallback(const BulletWorld& world, uint32_t mask, bool hitTriggers)
        : world(world), mask(mask), hitTriggers(hitTriggers) {}

    // Replaces Bullet's own group filter. The layer can't be tested yet, because a body's shapes
    // may lie on different layers; addSingleResult does that once the child is known.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!tag) return false;
        return tag->kind == ObjectKind::Body || tag->kind == ObjectKind::StaticShape ||
               (hitTriggers && tag->kind == ObjectKind::Trigger);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const ObjectTag* tag = TagOf(result.m_collisionObject);
        // For a compound shape Bullet passes the child's index in m_triangleIndex.
        int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        ShapeId id = world.ShapeOf(*tag, child);
        ShapeRecord* shape = world.FindShape(id);
        // Returning the fraction unchanged rejects the hit without shortening the ray, so a shape
        // behind the ignored one can still be found. The shift needs a layer below 32.
        if (!shape || !(mask & (1u << shape->def.layer))) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        // hasHit() tests this pointer, so it must be set for accepted hits alone.
        m_collisionObject = result.m_collisionObject;
        normal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        this->shape = id;
        // Shortens the ray to this hit, so later candidates have to be nearer.
        return result.m_hitFraction;
    }

    const BulletWorld& world;
    uint32_t mask;
    bool hitTriggers;
    btVector3 normal{0, 0, 0};
    ShapeId shape;
};

}  // namespace

bool BulletWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                          RaycastHit& hit, bool hitTriggers) const {
    const float length = glm::length(direction);
    // Rejects a direction of zero length and a distance of zero or less; the negated tests catch
    // NaN as well. On false, hit is left untouched.
    if (!(length > 0.0f) || !(maxDistance > 0.0f) || !std::isfinite(length)) return false;
    // An endless ray is clipped to a long finite one (m).
    const float reach = std::isfinite(maxDistance) ? maxDistance : 1.0e5f;
    // The direction need not have unit length: normalizing it makes reach and hit.distance true
    // distances.
    const Vector3 unit = direction / length;
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + unit * reach);
    RayCallback callback(*this, layerMask, hitTriggers);
    _world->rayTest(from, to, callback);
    if (!callback.hasHit()) return false;
    // Bullet gives the hit as a fraction of the ray, so a reach of 20 and a fraction of 0.25 mean
    // a distance of 5.
    hit.distance = reach * callback.m_closestHitFraction;
    hit.point = origin + unit * hit.distance;
    hit.normal = FromBt(callback.normal.normalized());
    hit.shape = callback.shape;
    hit.body = GetShapeBody(callback.shape);
    hit.userData = GetShapeUserData(callback.shape);
    return true;
}

}  // namespace Engine::BulletPhysics
