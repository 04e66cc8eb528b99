#pragma once
// The hook through which pointer events reach the 3D world when no UI
// element is under the pointer. A camera-side raycaster (physics plus the
// camera's screen-to-ray mapping) implements it and registers with the
// EventSystem; the object it hits receives the usual pointer handler calls.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace Engine::UI {

struct WorldRaycastHit {
    GameObject* gameObject = nullptr;  // the collider's object
    float distance = 0;                // world units along the ray
    Vector3 point{0.0f};               // world position of the hit
};

class IWorldRaycaster {
public:
    virtual ~IWorldRaycaster() = default;
    // Raycasters with a larger order are asked first (a camera's depth).
    virtual int RaycastOrder() const { return 0; }
    // The first collider under the screen point (pixels, bottom-left origin);
    // false when nothing is hit.
    virtual bool RaycastScreenPoint(Vector2 screenPoint, WorldRaycastHit& hit) = 0;
};

}  // namespace Engine::UI
