#pragma once
// A perspective camera at its object's transform. It draws the layers in its
// culling mask into its target render texture, or the screen, every frame
// while enabled (lowest depth first), or once on Render(). Projections are
// CameraMath's with the camera's pixel rectangle: the viewport rect (0..1)
// times the target's size (the render texture's, else the screen's).

#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/core/Resources.h"
#include "engine/render/CameraMath.h"
#include "engine/render/EnumField.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderTexture.h"

#include <memory>
#include <vector>

namespace Engine {

struct CameraClearNames {
    static constexpr const char* kNames[] = {"ColorAndDepth", "DepthOnly", "Nothing"};
};
template <>
struct FieldTraits<CameraClear> : NamedEnumTraits<CameraClear, CameraClearNames> {};

class Camera : public Component {
    TANGLET_COMPONENT(Camera)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("fieldOfView", &Camera::_fieldOfView, Engine::FieldCheck::Between{0.0, 180.0});
        f("nearClipPlane", &Camera::_near, Engine::FieldCheck::Positive());
        f("farClipPlane", &Camera::_far);
        f("depth", &Camera::_depth);
        f("clearFlags", &Camera::_clear);
        f("backgroundColor", &Camera::_background);
        f("cullingMask", &Camera::_cullingMask);
        f("rect", &Camera::_rect);
        f("targetTexture", &Camera::_target);
        f("isMainCamera", &Camera::_isMain);
    }

    // The main camera of the active scene: the first enabled camera of that
    // scene on an object named "Main Camera" or marked as the main camera;
    // null when there is none. A scene loaded on top with a main camera of
    // its own does not change it.
    static Camera* Main();
    // The same for the given scene (a level cuts through its own scene's).
    static Camera* MainIn(const Scene* scene);
    // Enabled cameras, lowest depth first (ties in the order they were enabled).
    static std::vector<Camera*> AllCameras();

    float FieldOfView() const { return _fieldOfView; }  // vertical, degrees
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    float NearClipPlane() const { return _near; }
    void SetNearClipPlane(float d) { _near = d; }
    float FarClipPlane() const { return _far; }
    void SetFarClipPlane(float d) { _far = d; }
    float Depth() const { return _depth; }
    void SetDepth(float depth) { _depth = depth; }
    CameraClear ClearFlags() const { return _clear; }
    void SetClearFlags(CameraClear clear) { _clear = clear; }
    const Color& BackgroundColor() const { return _background; }
    void SetBackgroundColor(const Color& c) { _background = c; }
    // Bit n draws layer n (Layers::Mask builds one from names).
    uint32_t CullingMask() const { return static_cast<uint32_t>(_cullingMask); }
    void SetCullingMask(uint32_t mask) { _cullingMask = static_cast<int64_t>(mask); }
    // Normalised viewport rectangle inside the target.
    const Rect& ViewportRect() const { return _rect; }
    void SetViewportRect(const Rect& r) { _rect = r; }
    const std::shared_ptr<RenderTexture>& TargetTexture() const { return _target.asset; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> target);
    bool IsMainCamera() const { return _isMain; }
    void SetIsMainCamera(bool main) { _isMain = main; }

    // Pixels of the target this camera covers (bottom-left origin).
    Rect PixelRect() const;
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;
    CameraParameters Parameters() const;
    CameraView View() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Ray ScreenPointToRay(const Vector2& screen) const;

    // Draws this camera now, whether enabled or not (needs a renderer; logged
    // and skipped without one).
    void Render();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float _fieldOfView = 60.0f;
    float _near = 0.3f;
    float _far = 1000.0f;
    float _depth = 0.0f;
    CameraClear _clear = CameraClear::ColorAndDepth;
    Color _background{0.19f, 0.3f, 0.47f, 1.0f};
    int64_t _cullingMask = 0xFFFFFFFF;
    Rect _rect{0, 0, 1, 1};
    AssetRef<RenderTexture> _target;
    bool _isMain = false;
};

}  // namespace Engine
