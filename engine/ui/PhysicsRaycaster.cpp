/*
 * Answers pointer queries with 3D colliders seen by the camera on the same object. OnEnable
 * registers with the event system and OnDisable withdraws; in between, RaycastScreenPoint casts
 * along the camera's ray, passing over colliders of other scenes until it finds one of its own.
 */
#include "engine/ui/PhysicsRaycaster.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

TANGLET_REGISTER_COMPONENT(PhysicsRaycaster)

void PhysicsRaycaster::OnEnable() {
    // A missing camera only warns; registration goes ahead, and the camera is looked up again on
    // each query.
    if (!GetComponent<Camera>())
        Log::Warning("PhysicsRaycaster on \"{}\": the object has no Camera; it will hit nothing",
                     GetGameObject().Name());
    UI::EventSystem::Current().AddWorldRaycaster(this);
    _registered = true;
}

void PhysicsRaycaster::OnDisable() {
    // The flag makes a disable without a matching enable do nothing.
    if (!_registered) return;
    if (auto* events = UI::EventSystem::Find()) events->RemoveWorldRaycaster(this);
    _registered = false;
}

int PhysicsRaycaster::RaycastOrder() const {
    const Camera* camera = GetComponent<Camera>();
    return camera ? int(camera->Depth()) : 0;
}

bool PhysicsRaycaster::RaycastScreenPoint(Vector2 screenPoint, UI::WorldRaycastHit& hit) {
    const Camera* camera = GetComponent<Camera>();
    if (!camera || !camera->IsActiveAndEnabled()) return false;
    const Ray ray = camera->ScreenPointToRay(screenPoint);
    // One physics world holds every scene: colliders of another scene (a
    // scene loaded on top, or the one below it) are looked through.
    const Scene* scene = camera->GetGameObject().GetScene();
    constexpr float kStepPast = 1e-4f;
    constexpr int kMostSkipped = 32;
    float travelled = 0;
    // The limit bounds the work: at most 33 casts, then the query reports no hit.
    for (int i = 0; i <= kMostSkipped; ++i) {
        Physics::RaycastHit found;
        const Vector3 origin = ray.origin + ray.direction * travelled;
        if (!Physics::Raycast(origin, ray.direction, found, camera->FarClipPlane() - travelled,
                              camera->CullingMask() & EventMask(), Physics::QueryTriggerInteraction::Collide))
            return false;
        // Stepping slightly past the surface keeps the next cast from finding it again: after a
        // hit at 5, the next origin is 5.0001 along the ray.
        travelled += found.distance + kStepPast;
        GameObject& object = found.collider->GetGameObject();
        if (scene && object.GetScene() != scene) continue;
        hit.gameObject = &object;
        // The ray starts on the near plane; pointer hits measure from the camera.
        hit.distance = travelled - kStepPast + glm::distance(camera->GetTransform().Position(), ray.origin);
        hit.point = found.point;
        return true;
    }
    return false;
}

}  // namespace Engine
