#pragma once
// Handles and small value types shared by the physics server and its users.
// Handles are plain numbers: 0 means none, a destroyed object's handle is
// never handed out again, so a stale handle reads as "no longer exists".

#include "engine/core/StoredEnum.h"
#include "engine/core/Math.h"

#include <compare>
#include <cstdint>

namespace Engine {

#define TANGLET_PHYSICS_HANDLE(Name)                                           \
    struct Name {                                                              \
        uint32_t value = 0;                                                    \
        constexpr bool IsValid() const { return value != 0; }                  \
        constexpr explicit operator bool() const { return value != 0; }        \
        friend constexpr auto operator<=>(const Name&, const Name&) = default; \
    }

TANGLET_PHYSICS_HANDLE(BodyId);
TANGLET_PHYSICS_HANDLE(ShapeId);
TANGLET_PHYSICS_HANDLE(JointId);
TANGLET_PHYSICS_HANDLE(ClothId);
TANGLET_PHYSICS_HANDLE(MaterialId);

#undef TANGLET_PHYSICS_HANDLE

enum class ShapeType : int32_t { Sphere = 0,
                                 Box = 1,
                                 Capsule = 2 };

// How AddForce interprets its vector (the engine's usual four modes).
enum class ForceMode : int32_t {
    Force = 0,           // N, scaled by the step and the inverse mass
    Acceleration = 1,    // m/s^2, independent of mass
    Impulse = 2,         // N*s, scaled by the inverse mass
    VelocityChange = 3,  // m/s, independent of mass
};

enum class JointKind : int32_t { Spring = 0,
                                 Fixed = 1,
                                 Configurable = 2,
                                 Character = 3 };

// Degrees of freedom of a configurable joint axis.
enum class JointMotion : int32_t { Locked = 0,
                                   Limited = 1,
                                   Free = 2 };
TANGLET_STORED_ENUM(JointMotion, Locked, Limited, Free)

enum class JointProjectionMode : int32_t { None = 0,
                                           PositionAndRotation = 1 };
TANGLET_STORED_ENUM(JointProjectionMode, None, PositionAndRotation)

struct Pose {
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// The first non-trigger collider a ray meets.
struct RaycastHit {
    Vector3 point{0.0f};   // world, m
    Vector3 normal{0.0f};  // world, unit, facing the ray
    float distance = 0;    // m from the ray origin
    ShapeId shape;
    BodyId body;            // none for a static collider
    uint64_t userData = 0;  // the shape's user data
};

// One trigger shape that another shape stays inside for a whole step.
// When both are triggers, `trigger` is the one with the smaller handle.
struct TriggerContact {
    ShapeId trigger;
    ShapeId other;
    uint64_t triggerUserData = 0;
    uint64_t otherUserData = 0;
    friend bool operator==(const TriggerContact&, const TriggerContact&) = default;
};

}  // namespace Engine
