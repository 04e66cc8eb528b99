/*
 * Converts between world space and screen pixels from plain camera parameters, keeping no state
 * between calls. The point and ray functions work straight from the field of view and the aspect,
 * without the matrices. Both routes rest on the same angle and Aspect(), so a change to one has to
 * be matched in the other.
 */
#include "engine/render/CameraMath.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Engine::CameraMath {

namespace {

// Half the view's height at depth 1: for 60 degrees it is tan(30), about 0.577.
float TanHalfFov(const CameraParameters& camera) {
    return std::tan(camera.fieldOfView * Math::Deg2Rad * 0.5f);
}

}  // namespace

float Aspect(const CameraParameters& camera) {
    if (camera.pixelRect.height <= 0.0f) return 1.0f;
    return camera.pixelRect.width / camera.pixelRect.height;
}

Matrix4x4 ViewMatrix(const CameraParameters& camera) {
    // The conjugate equals the inverse for a unit quaternion, so the rotation must be normalised.
    const Matrix4x4 inverseRotation = glm::mat4_cast(glm::conjugate(camera.rotation));
    return inverseRotation * glm::translate(Matrix4x4(1.0f), -camera.position);
}

Matrix4x4 ProjectionMatrix(const CameraParameters& camera) {
    return glm::perspectiveLH_NO(camera.fieldOfView * Math::Deg2Rad, Aspect(camera), camera.nearClip,
                                 camera.farClip);
}

Vector3 WorldToScreenPoint(const CameraParameters& camera, const Vector3& world) {
    const Vector3 view = glm::conjugate(camera.rotation) * (world - camera.position);
    const float tanHalf = TanHalfFov(camera);
    const float aspect = Aspect(camera);
    // A point exactly on the camera plane has no projection; keep it finite.
    const float depth = std::abs(view.z) < 1e-20f ? 1e-20f : view.z;
    // With 90 degrees, a 200 by 100 rectangle at 0,0 and no rotation, view point (5, 0, 10) gives
    // ndcX 5 / (10 * 1 * 2) = 0.25 and so pixel (125, 50). Behind the camera the division mirrors
    // the point; the negative z returned tells the caller.
    const float ndcX = view.x / (depth * tanHalf * aspect);
    const float ndcY = view.y / (depth * tanHalf);
    const Rect& r = camera.pixelRect;
    return {r.x + (ndcX + 1.0f) * 0.5f * r.width, r.y + (ndcY + 1.0f) * 0.5f * r.height, view.z};
}

Vector3 ScreenToWorldPoint(const CameraParameters& camera, const Vector3& screen) {
    const Rect& r = camera.pixelRect;
    // The rectangle's width and height are divisors here and must not be zero.
    const float ndcX = (screen.x - r.x) / r.width * 2.0f - 1.0f;
    const float ndcY = (screen.y - r.y) / r.height * 2.0f - 1.0f;
    const float tanHalf = TanHalfFov(camera);
    const Vector3 view{ndcX * screen.z * tanHalf * Aspect(camera), ndcY * screen.z * tanHalf, screen.z};
    return camera.position + camera.rotation * view;
}

Ray ScreenPointToRay(const CameraParameters& camera, const Vector2& screen) {
    const Rect& r = camera.pixelRect;
    const float ndcX = (screen.x - r.x) / r.width * 2.0f - 1.0f;
    const float ndcY = (screen.y - r.y) / r.height * 2.0f - 1.0f;
    const float tanHalf = TanHalfFov(camera);
    const Vector3 viewDir{ndcX * tanHalf * Aspect(camera), ndcY * tanHalf, 1.0f};
    Ray ray;
    // viewDir has z = 1, so scaling it by nearClip lands on the near plane. Normalising it first
    // would put the origin short of the plane away from the centre.
    ray.origin = camera.position + camera.rotation * (viewDir * camera.nearClip);
    ray.direction = glm::normalize(camera.rotation * viewDir);
    return ray;
}

}  // namespace Engine::CameraMath
