/*
 * Turns the registered cameras, lights and renderer components, plus UI overlays, into a
 * RenderFrame and gives it to a lazily created Renderer. Render is the regular path and may reuse
 * the last picture; RenderNow draws regardless, and RenderCamera draws a single camera without
 * overlays. Each goes through GetRenderer, ApplySettings and BuildFrame, in that order, because
 * collecting uploads meshes to the renderer. Surface, renderer and cached mesh handles belong
 * together: when the surface changes, the renderer and handles are dropped while the old surface
 * is still held.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/StableSort.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameFingerprint.h"
#include "engine/render/Light.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderCollector.h"
#include "engine/render/RenderPipelineAsset.h"
#include "engine/render/RendererComponent.h"

#include <algorithm>

namespace Engine {

namespace {

template <class T>
void AddUnique(std::vector<Ref<T>>& list, T& item) {
    for (const Ref<T>& r : list)
        if (r.Get() == &item) return;
    list.emplace_back(&item);
}

template <class T>
void Remove(std::vector<Ref<T>>& list, T& item) {
    // Entries whose object has already gone are swept out along the way.
    std::erase_if(list, [&](const Ref<T>& r) { return r.Get() == &item || !r.Get(); });
}

// Decides whether ApplySettings passes settings on; a setting not compared here would not reach a
// running renderer when it alone changes.
bool SameSettings(const RenderPipelineSettings& a, const RenderPipelineSettings& b) {
    return a.shadowMapResolution == b.shadowMapResolution && a.msaaSamples == b.msaaSamples &&
           a.renderScale == b.renderScale;
}

}  // namespace

RenderSystem::RenderSystem() = default;

RenderSystem::~RenderSystem() {
    DropRenderer();
    _surface.reset();  // after the renderer: its context must outlive the GPU resources
}

RenderSystem& RenderSystem::Current() { return Runtime::Current().System<RenderSystem>(); }
RenderSystem* RenderSystem::Find() { return Runtime::HasCurrent() ? Runtime::Current().FindSystem<RenderSystem>() : nullptr; }

void RenderSystem::AttachSurface(std::shared_ptr<IRenderSurface> surface) {
    if (surface == _surface) return;
    // Must come before `_surface` is replaced, because DropRenderer makes the old surface's
    // context current.
    DropRenderer();
    _surface = std::move(surface);
    // A new surface earns another try after an earlier failure.
    _rendererFailed = false;
}

void RenderSystem::DropRenderer() {
    // These handles came from the renderer being dropped; PrimitiveMesh makes them again on
    // demand.
    _primitiveMeshes = {};
    if (!_renderer) return;
    // Whoever made the next surface made its context current; the old
    // renderer's names mean nothing there (deleting them fails with
    // GL_INVALID_VALUE, or deletes the wrong objects), so it goes with its
    // own context current.
    if (_surface) _surface->MakeCurrent();
    _renderer.reset();
    _shown.valid = false;
}

std::shared_ptr<Renderer> RenderSystem::SharedRenderer() {
    GetRenderer();
    return _renderer;
}

Renderer* RenderSystem::GetRenderer() {
    // A failure is remembered, so it is logged once and not retried every frame.
    if (_renderer || _rendererFailed) return _renderer.get();
    if (!_surface)
        if (auto* factory = Runtime::Current().TrySystem<IRenderSurfaceFactory>()) _surface = factory->MakeSurface();
    if (!_surface) {
        Log::Error("RenderSystem: no surface to draw on (no window and no headless context); rendering is off");
        _rendererFailed = true;
        return nullptr;
    }
    if (_surface) _surface->MakeCurrent();
    std::unique_ptr<Renderer> renderer = Renderer::Create(_screen.width, _screen.height);
    if (!renderer) {
        _rendererFailed = true;  // Create logged why
        return nullptr;
    }
    _renderer = std::move(renderer);
    ApplySettings(*_renderer);
    return _renderer.get();
}

void RenderSystem::SetScreen(const ScreenInfo& info) {
    // Kept even without a renderer: GetRenderer creates one at this size later.
    _screen = info;
    if (_renderer) _renderer->SetScreenSize(info.width, info.height);
}

RenderPipelineSettings RenderSystem::CurrentPipelineSettings() const {
    return _pipeline ? _pipeline->ToSettings() : RenderPipelineSettings{};
}

// Runs before each draw, so edits to the active pipeline asset take effect at the next one;
// comparing first avoids setting the same values again.
void RenderSystem::ApplySettings(Renderer& renderer) {
    const RenderPipelineSettings wanted = CurrentPipelineSettings();
    if (!SameSettings(wanted, renderer.PipelineSettings())) renderer.SetPipelineSettings(wanted);
    const Vector2Int size = renderer.ScreenSize();
    if (size.x != _screen.width || size.y != _screen.height) renderer.SetScreenSize(_screen.width, _screen.height);
}

// [SECTION] Registration ------------------------------------------------------

void RenderSystem::Register(Camera& camera) { AddUnique(_cameras, camera); }
void RenderSystem::Unregister(Camera& camera) { Remove(_cameras, camera); }
void RenderSystem::Register(Light& light) { AddUnique(_lights, light); }
void RenderSystem::Unregister(Light& light) { Remove(_lights, light); }
void RenderSystem::Register(RendererComponent& renderer) { AddUnique(_renderers, renderer); }
void RenderSystem::Unregister(RendererComponent& renderer) { Remove(_renderers, renderer); }

std::vector<Camera*> RenderSystem::Cameras() const {
    std::vector<Camera*> out;
    CollectCameras(out);
    return out;
}

void RenderSystem::CollectCameras(std::vector<Camera*>& out) const {
    out.clear();
    for (const Ref<Camera>& r : _cameras)
        if (Camera* c = r.Get(); c && c->IsActiveAndEnabled()) out.push_back(c);
    // Lower depth draws first, so higher depths land on top; the stable sort keeps cameras of
    // equal depth in registration order.
    StableSortInPlace(out, [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
}

Light* RenderSystem::MainLight() const {
    // The first active light in registration order wins; the others do not affect the frame.
    for (const Ref<Light>& r : _lights)
        if (Light* l = r.Get(); l && l->IsActiveAndEnabled()) return l;
    return nullptr;
}

std::vector<RendererComponent*> RenderSystem::Renderers() const {
    std::vector<RendererComponent*> out;
    for (const Ref<RendererComponent>& r : _renderers)
        if (RendererComponent* c = r.Get(); c && c->IsActiveAndEnabled()) out.push_back(c);
    return out;
}

// [SECTION] Overlays ----------------------------------------------------------

void RenderSystem::SubmitOverlay(const UiDrawList& list, int sortOrder) { _submitted.push_back({&list, sortOrder}); }

void RenderSystem::AddOverlaySource(IOverlaySource* source) {
    if (source && std::find(_overlaySources.begin(), _overlaySources.end(), source) == _overlaySources.end())
        _overlaySources.push_back(source);
}

// Sources are held as plain pointers and called while frames are built, so one must be removed
// before it is destroyed.
void RenderSystem::RemoveOverlaySource(IOverlaySource* source) { std::erase(_overlaySources, source); }

void RenderSystem::CollectOverlays(RenderFrame& frame) {
    // Submitted lists go in ahead of the sources' lists, and the stable sort keeps that order on
    // ties: a submitted 5 with source entries 0 and 5 draws as source 0, submitted 5, source 5.
    // Only pointers are passed on, so the lists must live until the frame is rendered.
    _overlayScratch = _submitted;
    for (IOverlaySource* source : _overlaySources) source->CollectOverlays(_overlayScratch);
    StableSortInPlace(_overlayScratch,
                      [](const OverlayEntry& a, const OverlayEntry& b) { return a.sortOrder < b.sortOrder; });
    for (const OverlayEntry& e : _overlayScratch)
        if (e.list) frame.ui.push_back(e.list);
}

// [SECTION] Frames ------------------------------------------------------------

MeshHandle RenderSystem::PrimitiveMesh(PrimitiveType type) {
    // Looks at `_renderer` rather than calling GetRenderer, so building a frame never creates a
    // GPU context by itself.
    if (!_renderer) return {};
    const auto i = static_cast<size_t>(type);
    // The type doubles as the cache slot, so a number outside the enum is stopped here.
    if (i >= _primitiveMeshes.size()) return {};
    if (!_primitiveMeshes[i]) {
        MeshData data;
        switch (type) {
            case PrimitiveType::Box: data = Primitives::Box(); break;
            case PrimitiveType::Sphere: data = Primitives::Sphere(); break;
            case PrimitiveType::Capsule: data = Primitives::Capsule(); break;
            case PrimitiveType::Cylinder: data = Primitives::Cylinder(); break;
            case PrimitiveType::Quad: data = Primitives::Quad(); break;
            // One division instead of the default 10; the size is still 10 x 10.
            case PrimitiveType::Plane: data = Primitives::Plane(1); break;
            case PrimitiveType::Dynamic: return {};  // made per renderer from its object's mesh source
        }
        _primitiveMeshes[i] = _renderer->CreateMesh(data);
    }
    return _primitiveMeshes[i];
}

void RenderSystem::BuildFrame(RenderFrame& frame, std::span<Camera* const> cameras, bool withOverlays) {
    frame.Clear();
    frame.light = MainLight() ? MainLight()->ToDirectionalLight() : DirectionalLight{};
    for (Camera* camera : cameras) {
        CameraView view = camera->View();
        if (const auto& target = camera->TargetTexture()) view.target = target->GpuTarget(_renderer);
        const Scene* scene = camera->GetGameObject().GetScene();
        // Scene 0 means no restriction, so a camera outside any scene sees every scene.
        view.scene = scene ? scene->Id() : 0;
        frame.cameras.push_back(view);
    }
    RenderCollector collector(*this, frame, _renderer);
    // Collect must not register or unregister renderers, as that would change the list being
    // walked.
    for (const Ref<RendererComponent>& r : _renderers)
        if (RendererComponent* c = r.Get(); c && c->IsActiveAndEnabled()) {
            const Scene* scene = c->GetGameObject().GetScene();
            frame.collectingScene = scene ? scene->Id() : 0;
            c->Collect(collector);
        }
    // Whatever is added to the frame later must not carry the last renderer's scene.
    frame.collectingScene = 0;
    if (withOverlays) CollectOverlays(frame);
}

bool RenderSystem::RenderCamera(Camera& camera) {
    Renderer* renderer = GetRenderer();
    if (!renderer) return false;
    ApplySettings(*renderer);
    // The camera is taken as given, even when disabled, and a separate frame leaves the main one
    // untouched.
    Camera* one[] = {&camera};
    BuildFrame(_manualFrame, one, false);
    renderer->Render(_manualFrame);
    _shown.valid = false;  // it may have drawn over the screen target
    return true;
}

void RenderSystem::RenderNow() { DrawFrame(false); }

void RenderSystem::DrawFrame(bool reuseUnchanged) {
    Renderer* renderer = GetRenderer();
    if (!renderer) {
        // Overlays are submitted anew for each frame; without this they would pile up while
        // nothing can be drawn.
        _submitted.clear();
        return;
    }
    ApplySettings(*renderer);
    CollectCameras(_cameraScratch);
    // Comes before the checks below because collecting may upload changed meshes, which has then
    // happened by the time ContentVersion is read.
    BuildFrame(_frame, _cameraScratch, true);
    const bool shows = _surface && _surface->ShowsFrames();
    const Vector2Int drawable = shows ? _surface->DrawableSize() : Vector2Int(0, 0);
    const uint64_t fingerprint = FrameFingerprint(_frame);
    // The screen target and the window still hold the last frame: when
    // nothing drawn has changed since, it is not drawn again (an idle game on
    // a software renderer would spend cores on an unchanged picture). The
    // window gets it presented again every so often, which mends it should
    // the window system have lost its contents.
    const bool unchanged = reuseUnchanged && _shown.valid && renderer->ContentVersion() != Renderer::kUntracked &&
                           renderer->ContentVersion() == _shown.contentVersion && fingerprint == _shown.fingerprint &&
                           drawable == _shown.drawable;
    if (!unchanged) renderer->Render(_frame);
    constexpr int kRepresentEvery = 30;  // unchanged frames
    // The reuse count is not reset when a frame is rendered, so it is every 30th reused frame
    // overall: after 20 reused, one redrawn and 9 more reused, the next reused one is presented.
    if (shows && (!unchanged || (_framesReused + 1) % kRepresentEvery == 0)) {
        renderer->Present(drawable.x, drawable.y);
        _surface->SwapBuffers();
    }
    _submitted.clear();
    if (unchanged) {
        ++_framesReused;
    } else {
        ++_framesRendered;
        // The version is read after Render, so changes made while drawing do not count against the
        // next frame.
        _shown = {true, renderer->ContentVersion(), fingerprint, drawable};
    }
}

void RenderSystem::Render() {
    if (!_drawingFrames) {
        _submitted.clear();
        return;
    }
    // Nothing to draw: stay off the GPU (headless runs that never render).
    if (!_renderer) {
        bool anything = !_submitted.empty() || !Cameras().empty();
        if (!anything && !_overlaySources.empty()) {
            // Sources can only be asked by letting them collect, so they fill a throwaway list;
            // one non-null entry is enough to start the renderer.
            std::vector<OverlayEntry> probe;
            for (IOverlaySource* source : _overlaySources) source->CollectOverlays(probe);
            anything = std::any_of(probe.begin(), probe.end(), [](const OverlayEntry& e) { return e.list != nullptr; });
        }
        if (!anything || _rendererFailed) {
            _submitted.clear();
            return;
        }
    }
    DrawFrame(true);
}

Bitmap RenderSystem::CaptureScreen() {
    Renderer* renderer = GetRenderer();
    if (!renderer) return {};
    // Frames drawn by RenderCamera are not counted, so a first capture after only those still
    // draws the full picture; later captures read the target as it stands.
    if (_framesRendered == 0) RenderNow();
    return renderer->ReadTarget();
}

}  // namespace Engine
