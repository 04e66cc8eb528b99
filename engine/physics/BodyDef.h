#pragma once
// Definition of a rigid body. Units: m, kg, s; rotations are engine quaternions.

#include "engine/physics/PhysicsTypes.h"

namespace Engine {

// rad/s. A limb whirling faster than this turns more than a sixth of a turn in
// one 0.02 s step, which no joint holds together; the puppet's swings stay
// well below it (the puppet sets its own, lower bound).
inline constexpr float DefaultMaxAngularSpeed = 50.0f;

struct BodyDef {
    Vector3 position{0.0f};  // world pose of the body's object
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float mass = 1.0f;  // kg; ignored while kinematic
    // Drag coefficients (1/s): velocity decays as exp(-drag * t).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;       // moved only by SetPose / MoveKinematic
    Vector3 linearVelocity{0.0f};   // m/s
    Vector3 angularVelocity{0.0f};  // rad/s, world axes
    // The solver's angular speed is clamped to this before each step moves
    // the body (rad/s); 0 or infinity: unbounded.
    float maxAngularSpeed = DefaultMaxAngularSpeed;
    // Below these speeds for 2 s the body (with its island) falls asleep.
    float sleepLinearSpeed = 0.1f;     // m/s
    float sleepAngularSpeed = 0.15f;   // rad/s
    bool continuousCollision = false;  // stored; compound bodies get no CCD from the backend
    bool enabled = true;               // a disabled body takes no part in the world
    uint64_t userData = 0;
};

}  // namespace Engine
