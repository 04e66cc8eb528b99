#pragma once
// The render step of a runtime (frame step 8): every enabled camera in depth
// order, then the overlays (UI canvases, developer overlay) over the screen,
// then presentation to the window. Owns the renderer, made on first need, so
// headless runs that never draw never touch GL; without an attached surface
// it asks the runtime's IRenderSurfaceFactory (by default the platform
// layer's headless window).
//
//   RenderSystem& rs = RenderSystem::Current();
//   rs.SubmitOverlay(list, sortingOrder);     // UI: once per frame, before or at the render step
//   rs.AddOverlaySource(&source);              // or be asked at the render step
//   Bitmap shot = rs.CaptureScreen();

#include "engine/core/EngineSystem.h"
#include "engine/core/Ref.h"
#include "engine/render/PrimitiveType.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSurface.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

class Camera;
class Light;
class RendererComponent;
class RenderPipelineAsset;
class RenderTexture;

struct OverlayEntry {
    const UiDrawList* list = nullptr;  // not owned; valid until the render step ends
    int sortOrder = 0;                 // lower draws first (under higher ones)
};

// Asked at every render step for the overlays to draw this frame.
class IOverlaySource {
public:
    virtual ~IOverlaySource() = default;
    virtual void CollectOverlays(std::vector<OverlayEntry>& out) = 0;
};

class RenderSystem : public EngineSystem {
public:
    RenderSystem();
    ~RenderSystem() override;

    // The current runtime's system (made on first use); Find does not make one.
    static RenderSystem& Current();
    static RenderSystem* Find();

    // Frames go to this surface from now on (a window); the renderer is remade on it.
    void AttachSurface(std::shared_ptr<IRenderSurface> surface);
    const std::shared_ptr<IRenderSurface>& Surface() const { return _surface; }

    // The renderer, made on the first call (null, logged once, when no GL
    // context can be had).
    Renderer* GetRenderer();
    std::shared_ptr<Renderer> SharedRenderer();
    bool HasRenderer() const { return _renderer != nullptr; }

    // Whether the render step draws frames. Off, a run simulates with its
    // cameras still enabled (their projections keep working) and touches no
    // GPU; manual Camera::Render and CaptureScreen still draw.
    void SetDrawingFrames(bool drawing) { _drawingFrames = drawing; }
    bool DrawingFrames() const { return _drawingFrames; }

    // Screen (see Screen.h).
    const ScreenInfo& GetScreen() const { return _screen; }
    void SetScreen(const ScreenInfo& info);

    // Render pipeline setting in use (QualitySettings); null: defaults.
    const std::shared_ptr<RenderPipelineAsset>& Pipeline() const { return _pipeline; }
    void SetPipeline(std::shared_ptr<RenderPipelineAsset> asset) { _pipeline = std::move(asset); }
    RenderPipelineSettings CurrentPipelineSettings() const;

    // Overlays drawn at the next render step only, by sort order (equal
    // orders in submission order). The list must live until then.
    void SubmitOverlay(const UiDrawList& list, int sortOrder = 0);
    void AddOverlaySource(IOverlaySource* source);
    void RemoveOverlaySource(IOverlaySource* source);

    // Components register themselves while enabled.
    void Register(Camera& camera);
    void Unregister(Camera& camera);
    void Register(Light& light);
    void Unregister(Light& light);
    void Register(RendererComponent& renderer);
    void Unregister(RendererComponent& renderer);
    // Enabled cameras by depth (stable), lights and renderers in enabling order.
    std::vector<Camera*> Cameras() const;
    // The same into a list the caller keeps (cleared first).
    void CollectCameras(std::vector<Camera*>& out) const;
    Light* MainLight() const;
    std::vector<RendererComponent*> Renderers() const;

    // Builds a frame for the given cameras from every enabled renderer; the
    // overlays only when asked. Works without a renderer (empty handles).
    void BuildFrame(RenderFrame& frame, std::span<Camera* const> cameras, bool withOverlays);
    // Draws one camera now (Camera::Render).
    bool RenderCamera(Camera& camera);
    // Frame step 8. When nothing drawn has changed since the last frame it
    // drew (same frame contents, same renderer resources, same window size),
    // that frame stays on the window instead of being drawn again; every 30th
    // such step presents it again.
    void Render() override;
    // The screen target as last drawn, at render resolution; empty without a renderer.
    Bitmap CaptureScreen();
    // Draws a frame now (cameras, overlays, presentation) as the render step would.
    void RenderNow();
    int FramesRendered() const { return _framesRendered; }
    // Render steps that presented the last frame again, unchanged.
    int FramesReused() const { return _framesReused; }
    // The frame last built by the render step (inspection, tests).
    const RenderFrame& LastFrame() const { return _frame; }

    // GPU meshes of the primitives on the current renderer (empty without one).
    MeshHandle PrimitiveMesh(PrimitiveType type);
    // The render target the last Texture2D::ReadPixels reads from.
    void SetActiveTarget(RenderTexture* target) { _activeTarget = target; }
    RenderTexture* ActiveTarget() const { return _activeTarget; }

private:
    void DropRenderer();
    void ApplySettings(Renderer& renderer);
    void CollectOverlays(RenderFrame& frame);
    // Builds and draws a frame and presents it; with reuseUnchanged, an
    // unchanged frame is presented again without drawing.
    void DrawFrame(bool reuseUnchanged);

    ScreenInfo _screen;
    std::shared_ptr<IRenderSurface> _surface;
    std::shared_ptr<Renderer> _renderer;
    bool _rendererFailed = false;
    std::shared_ptr<RenderPipelineAsset> _pipeline;
    std::array<MeshHandle, kPrimitiveTypeCount> _primitiveMeshes{};

    std::vector<Ref<Camera>> _cameras;
    std::vector<Ref<Light>> _lights;
    std::vector<Ref<RendererComponent>> _renderers;
    std::vector<OverlayEntry> _submitted;
    std::vector<IOverlaySource*> _overlaySources;
    std::vector<OverlayEntry> _overlayScratch;
    std::vector<Camera*> _cameraScratch;  // the frame's cameras, kept off the heap
    RenderTexture* _activeTarget = nullptr;

    RenderFrame _frame;
    RenderFrame _manualFrame;
    int _framesRendered = 0;
    int _framesReused = 0;
    struct ShownFrame {
        bool valid = false;
        uint64_t contentVersion = 0;
        uint64_t fingerprint = 0;
        Vector2Int drawable{0, 0};
    } _shown;
    bool _drawingFrames = true;
};

}  // namespace Engine
