#pragma once
// Perspective camera maths in the engine's left-handed world, free of any
// backend. Screen points are pixels with the origin at the bottom-left of the
// camera's pixel rectangle's target; a screen point's z is the view depth
// (distance along the camera's forward axis), not the Euclidean distance.

#include "engine/core/Math.h"

namespace Engine {

struct CameraParameters {
    Vector3 position{0.0f};
    Quaternion rotation = Math::Identity();
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;      // world units
    float farClip = 1000.0f;    // world units
    Rect pixelRect{0, 0, 1080, 1920};
};

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

namespace CameraMath {

float Aspect(const CameraParameters& camera);

// World to camera space: x right, y up, z forward (left-handed, like the world).
Matrix4x4 ViewMatrix(const CameraParameters& camera);
// Camera space to the renderer's clip space (z forward maps to w).
Matrix4x4 ProjectionMatrix(const CameraParameters& camera);

Vector3 WorldToScreenPoint(const CameraParameters& camera, const Vector3& world);
// Exact inverse of WorldToScreenPoint: the world point at view depth
// screen.z that lands on pixel (screen.x, screen.y).
Vector3 ScreenToWorldPoint(const CameraParameters& camera, const Vector3& screen);
// Ray from the near plane through the screen point, away from the camera.
Ray ScreenPointToRay(const CameraParameters& camera, const Vector2& screen);

}  // namespace CameraMath
}  // namespace Engine
