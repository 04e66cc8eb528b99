/*
 * Lets the event system pick colliders through the camera on the same object. Enabling joins the
 * event system's world raycasters and disabling leaves them. Each screen point becomes a camera
 * ray, which is cast into the physics world.
 */
#include "engine/physics/PhysicsRaycaster.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

TANGLET_REGISTER_COMPONENT(PhysicsRaycaster)

void PhysicsRaycaster::OnEnable() {
    if (!GetComponent<Camera>())
        Log::Warning("PhysicsRaycaster on \"{}\": the object has no Camera; it will hit nothing",
                     GetGameObject().Name());
    UI::EventSystem::Current().AddWorldRaycaster(this);
    _registered = true;
}

void PhysicsRaycaster::OnDisable() {
    if (!_registered) return;
    // Find can return null, and then there is no list to leave.
    if (auto* events = UI::EventSystem::Find()) events->RemoveWorldRaycaster(this);
    _registered = false;
}

int PhysicsRaycaster::RaycastOrder() const {
    // The cast drops the fraction, so depths 1.2 and 1.9 both give order 1.
    const Camera* camera = GetComponent<Camera>();
    return camera ? int(camera->Depth()) : 0;
}

bool PhysicsRaycaster::RaycastScreenPoint(Vector2 screenPoint, UI::WorldRaycastHit& hit) {
    const Camera* camera = GetComponent<Camera>();
    if (!camera || !camera->IsActiveAndEnabled()) return false;
    const Ray ray = camera->ScreenPointToRay(screenPoint);
    Physics::RaycastHit found;
    // A layer must be in both masks: culling 0b0110 with events 0b0011 leaves only layer 1.
    // Trigger colliders count as hits.
    if (!Physics::Raycast(ray.origin, ray.direction, found, camera->FarClipPlane(), camera->CullingMask() & EventMask(),
                          Physics::QueryTriggerInteraction::Collide))
        return false;
    hit.gameObject = &found.collider->GetGameObject();
    // The ray starts on the near plane; pointer hits measure from the camera.
    hit.distance = found.distance + glm::distance(camera->GetTransform().Position(), ray.origin);
    hit.point = found.point;
    return true;
}

}  // namespace Engine
