#pragma once
// Scene queries and settings of the current runtime's physics world, in
// component terms (the server's own RaycastHit names shapes and bodies).

#include "engine/core/Math.h"

#include <cstdint>
#include <limits>

namespace Engine {

class Collider;
class Rigidbody;
class Transform;

namespace Physics {

// Every layer but "Ignore Raycast" (2).
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
inline constexpr uint32_t kAllLayers = ~0u;

enum class QueryTriggerInteraction : int32_t { Ignore = 0,
                                               Collide = 1 };

struct RaycastHit {
    Vector3 point{0.0f};   // world, m
    Vector3 normal{0.0f};  // world, unit, facing the ray
    float distance = 0;    // m from the ray origin
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, nullptr for a static collider
    Transform* transform = nullptr;  // the body's transform, else the collider's
};

// The first collider on the ray within maxDistance whose object's layer is in
// layerMask; trigger colliders count unless told to ignore them. The world is
// brought up to date first, so colliders made this frame are found.
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
             float maxDistance = std::numeric_limits<float>::infinity(), uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
// The same without a hit record.
bool Raycast(const Vector3& origin, const Vector3& direction,
             float maxDistance = std::numeric_limits<float>::infinity(), uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);

Vector3 Gravity();  // m/s^2
void SetGravity(const Vector3& gravity);

}  // namespace Physics
}  // namespace Engine
