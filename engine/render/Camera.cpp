/*
 * Turns a camera component's settings into the parameters and view that drawing and point
 * conversion work from. Enabling registers the camera with the current RenderSystem, disabling
 * unregisters it, and the lookups read that system's list. The projection calls rebuild the
 * parameters from the transform and the pixel rectangle on each use, so nothing cached can go
 * stale when the object moves or the target changes size.
 */
#include "engine/render/Camera.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace Engine {

TANGLET_REGISTER_COMPONENT(Camera)

Camera* Camera::Main() {
    for (Camera* c : RenderSystem::Current().Cameras())
        if (c->_isMain || c->GetGameObject().Name() == "Main Camera") return c;
    return nullptr;
}

std::vector<Camera*> Camera::AllCameras() { return RenderSystem::Current().Cameras(); }

void Camera::SetTargetTexture(std::shared_ptr<RenderTexture> target) { _target = AssetRef<RenderTexture>(std::move(target)); }

// A viewport of {0.5, 0, 0.5, 1} on a 1920 by 1080 target gives {960, 0, 960, 1080}.
Rect Camera::PixelRect() const {
    float w, h;
    if (_target) {
        w = static_cast<float>(_target->Width());
        h = static_cast<float>(_target->Height());
    } else {
        w = static_cast<float>(Screen::Width());
        h = static_cast<float>(Screen::Height());
    }
    return {_rect.x * w, _rect.y * h, _rect.width * w, _rect.height * h};
}

// Drops the fraction: 0.3 of a 1081 pixel wide target is 324.3, reported as 324. Aspect() works
// from the untruncated rectangle.
int Camera::PixelWidth() const { return static_cast<int>(PixelRect().width); }
int Camera::PixelHeight() const { return static_cast<int>(PixelRect().height); }

float Camera::Aspect() const {
    const Rect r = PixelRect();
    // A rectangle without height would divide by zero, so it counts as square.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

CameraParameters Camera::Parameters() const {
    CameraParameters p;
    p.position = GetTransform().Position();
    p.rotation = GetTransform().Rotation();
    p.fieldOfView = _fieldOfView;
    p.nearClip = _near;
    p.farClip = _far;
    p.pixelRect = PixelRect();
    return p;
}

CameraView Camera::View() const {
    // Target and scene are not filled in here; a caller that needs them sets them on the result.
    CameraView v;
    v.parameters = Parameters();
    v.clearColor = _background;
    v.clear = _clear;
    v.cullingMask = CullingMask();
    return v;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return CameraMath::WorldToScreenPoint(Parameters(), world);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return CameraMath::ScreenToWorldPoint(Parameters(), screen);
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const { return CameraMath::ScreenPointToRay(Parameters(), screen); }

void Camera::Render() {
    if (!RenderSystem::Current().RenderCamera(*this))
        Log::Error("Camera::Render on \"{}\": nothing drawn, no renderer", GetGameObject().Name());
}

void Camera::OnEnable() { RenderSystem::Current().Register(*this); }
void Camera::OnDisable() { RenderSystem::Current().Unregister(*this); }

}  // namespace Engine
