/*
 * Answers ray queries and gravity access through the current runtime's physics world. A query
 * syncs the world, casts in server terms, then maps the resulting shape and body ids back to
 * components. The overload without a hit record takes the same path and drops the details.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"

namespace Engine::Physics {

bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
             QueryTriggerInteraction triggers) {
    PhysicsSystem& system = PhysicsSystem::Current();
    system.Sync();
    // Qualified, because the plain name here means the component-level record.
    Engine::RaycastHit found;
    if (!system.World().Raycast(origin, direction, maxDistance, layerMask, found,
                                triggers == QueryTriggerInteraction::Collide))
        return false;
    Collider* collider = system.ColliderOf(found.shape);
    // `hit` is written only past this point, so a miss leaves the caller's record untouched.
    if (!collider) return false;
    hit.point = found.point;
    hit.normal = found.normal;
    hit.distance = found.distance;
    hit.collider = collider;
    hit.rigidbody = found.body ? system.RigidbodyOf(found.body) : nullptr;
    hit.transform = hit.rigidbody ? &hit.rigidbody->GetTransform() : &collider->GetTransform();
    return true;
}

bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
             QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

Vector3 Gravity() { return PhysicsSystem::Current().World().Gravity(); }

void SetGravity(const Vector3& gravity) { PhysicsSystem::Current().World().SetGravity(gravity); }

}  // namespace Engine::Physics
