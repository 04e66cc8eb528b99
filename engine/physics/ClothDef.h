#pragma once
// Definition of a cloth sheet: a grid of nodes simulated as a soft body.

#include "engine/physics/PhysicsTypes.h"

#include <vector>

namespace Engine {

// The sheet lies in its owner's local x/y plane: x spans -size.x/2 .. +size.x/2,
// y runs from 0 (top edge) down to -size.y. Node (ix, iy) has index
// iy * resolutionX + ix, iy = 0 being the top edge.
struct ClothDef {
    Vector3 position{0.0f};  // owner world pose
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};  // owner world scale, applied once at creation
    int resolutionX = 8;  // nodes, >= 2
    int resolutionY = 8;
    Vector2 size{1.0f, 1.0f};      // m
    float mass = 1.0f;             // kg, total over the free nodes
    bool pinTopEdge = true;        // top row follows the owner rigidly
    std::vector<int> pinnedNodes;  // further nodes that follow the owner
    // How much of the owner's motion reaches the free nodes (0..1):
    // 0 carries them rigidly with the owner, 1 leaves them to the simulation.
    float worldVelocityScale = 0.5f;
    float worldAccelerationScale = 1.0f;
    float stretchingStiffness = 1.0f;  // 0..1
    float bendingStiffness = 0.5f;     // 0..1
    float damping = 0.05f;             // 0..1, share of the free nodes' speed lost per second
    bool useGravity = true;
    bool enabled = true;
    uint64_t userData = 0;
};

}  // namespace Engine
