#pragma once
// Definition of a collider shape and of the physics material many shapes share.

#include "engine/physics/PhysicsTypes.h"

#include <limits>

namespace Engine {

// Surface response. Pairs combine by averaging both values.
struct MaterialDef {
    float friction = 0.6f;    // Coulomb coefficient, >= 0
    float bounciness = 0.0f;  // restitution 0..1; no bounce below 0.2 m/s impact speed
};

// A sphere, box or capsule in its object's local space, scaled by `scale`.
// On a body, `position`/`rotation` place the collider's object in the body's
// frame (identity when the collider sits on the body's own object); for a
// static shape (no body) they are the object's world pose.
struct ShapeDef {
    ShapeType type = ShapeType::Box;
    Vector3 center{0.0f};  // local, m (before scale)
    float radius = 0.5f;   // sphere and capsule, m
    Vector3 size{1.0f};    // box, full extents, m
    float height = 2.0f;   // capsule, total height along local y, m (at least 2 * radius)
    Vector3 scale{1.0f};   // the object's world scale
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool isTrigger = false;  // reports overlaps instead of colliding
    bool enabled = true;
    MaterialId material;  // none: MaterialDef defaults
    uint32_t layer = 0;   // 0..31, tested against raycast layer masks
    uint64_t userData = 0;
};

}  // namespace Engine
