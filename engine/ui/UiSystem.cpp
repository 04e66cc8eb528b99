/*
 * Gathers the enabled root canvases, has each rebuild its draw list, and passes the lists on in
 * drawing order with overlays last. The canvases' default font and textures are cached here and
 * tied to one renderer, held weakly, so the entry points that use them first check whether that
 * renderer has gone. Render rebuilds and then presents; AppendTo hands out whatever the last
 * Rebuild collected.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StableSort.h"
#include "engine/render/Font.h"
#include "engine/render/RenderFrame.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace Engine::UI {

UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

UiSystem& UiSystem::Current() { return Runtime::Current().System<UiSystem>(); }

UiSystem* UiSystem::Find() { return Runtime::HasCurrent() ? Runtime::Current().FindSystem<UiSystem>() : nullptr; }

void UiSystem::SetScreenSize(Vector2 size) {
    // A refused size leaves the previous one in force, so canvases are never laid out against an
    // empty screen.
    if (size.x <= 0 || size.y <= 0) {
        Log::Warning("UiSystem: ignoring a screen size of {} x {} pixels", size.x, size.y);
        return;
    }
    _screenSize = size;
}

void UiSystem::SetRenderer(const std::shared_ptr<Renderer>& renderer) {
    // Must come before the comparison: a new renderer may be allocated at the address of one that
    // has gone, and would then pass for the same one and keep its stale font and textures.
    ForgetLostRenderer();
    if (renderer.get() == _rendererSeen) return;
    DropRendererResources();
    _renderer = renderer;
    _rendererSeen = renderer.get();
}

void UiSystem::DropRendererResources() {
    // Fonts and textures belong to the renderer they were made on.
    _ownedFont.reset();
    _fontTried = false;
    _textures.clear();
}

void UiSystem::ForgetLostRenderer() {
    if (_rendererSeen && _renderer.expired()) {
        DropRendererResources();
        _rendererSeen = nullptr;
    }
}

Font* UiSystem::DefaultFont() {
    ForgetLostRenderer();
    // The borrowed font wins and needs no renderer, so text can be laid out headless with it.
    if (_borrowedFont) return _borrowedFont;
    if (_ownedFont) return _ownedFont.get();
    std::shared_ptr<Renderer> renderer = _renderer.lock();
    if (!renderer || _fontTried) return nullptr;
    // Set before loading, so a failed load counts as tried; DropRendererResources clears it and
    // gives the next renderer a fresh attempt.
    _fontTried = true;
    _ownedFont = Font::LoadDefault(renderer);
    return _ownedFont.get();
}

void UiSystem::SetDefaultFont(Font* font) { _borrowedFont = font; }

void UiSystem::SetTextureResolver(TextureResolver resolver) {
    _resolver = std::move(resolver);
    // The kept handles are the old resolver's answers, so each path has to be asked again.
    _textures.clear();
}

TextureHandle UiSystem::ResolveTexture(const std::string& resourcePath) {
    ForgetLostRenderer();
    if (resourcePath.empty() || !_resolver) return {};
    auto it = _textures.find(resourcePath);
    if (it != _textures.end()) return it->second;
    const TextureHandle t = _resolver(resourcePath);
    if (!t) Log::Warning("UiSystem: texture \"{}\" could not be found", resourcePath);
    // Failures are kept too: a missing texture warns once, then returns the empty handle until the
    // resolver or renderer changes.
    _textures.emplace(resourcePath, t);
    return t;
}

void UiSystem::AddOverlay(IUiOverlay* overlay) {
    if (overlay && std::find(_overlays.begin(), _overlays.end(), overlay) == _overlays.end())
        _overlays.push_back(overlay);
}

void UiSystem::RemoveOverlay(IUiOverlay* overlay) { std::erase(_overlays, overlay); }

void UiSystem::Register(Canvas& canvas) {
    for (const Ref<Canvas>& c : _canvases)
        if (c.Get() == &canvas) return;
    _canvases.emplace_back(&canvas);
}

void UiSystem::Unregister(Canvas& canvas) {
    // Also sweeps out references whose canvas no longer exists.
    std::erase_if(_canvases, [&](const Ref<Canvas>& c) { return c.Get() == &canvas || !c; });
}

std::vector<Canvas*> UiSystem::RootCanvases() const {
    std::vector<Canvas*> roots;
    CollectRootCanvases(roots);
    return roots;
}

void UiSystem::CollectRootCanvases(std::vector<Canvas*>& roots) const {
    roots.clear();
    for (const Ref<Canvas>& ref : _canvases) {
        Canvas* c = ref.Get();
        if (c && c->IsActiveAndEnabled() && c->IsRootCanvas()) roots.push_back(c);
    }
    // Stability keeps ties in registration order: canvases A, B, C with orders 5, 0, 0 come out as
    // B, C, A.
    StableSortInPlace(roots, [](const Canvas* a, const Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
}

bool UiSystem::HasRootCanvas() const {
    for (const Ref<Canvas>& ref : _canvases)
        if (Canvas* c = ref.Get(); c && c->IsActiveAndEnabled() && c->IsRootCanvas()) return true;
    return false;
}

void UiSystem::Rebuild() {
    _lists.clear();
    Font* font = DefaultFont();
    CollectRootCanvases(_rootScratch);
    for (Canvas* c : _rootScratch) {
        c->Rebuild(_screenSize, font);
        // Stores the address of the canvas's own list, not a copy, so a canvas destroyed after
        // this leaves a dangling entry until the next rebuild.
        _lists.push_back(&c->DrawList());
    }
    for (IUiOverlay* o : _overlays)
        if (const UiDrawList* list = o->BuildOverlay()) _lists.push_back(list);
}

void UiSystem::AppendTo(RenderFrame& frame) const {
    frame.ui.insert(frame.ui.end(), _lists.begin(), _lists.end());
}

void UiSystem::Render() {
    Rebuild();
    if (_presenter) _presenter(_lists);
}

}  // namespace Engine::UI
