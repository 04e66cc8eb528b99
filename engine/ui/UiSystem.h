#pragma once
// The UI server of a runtime: the screen the overlay canvases fit, the
// canvases themselves, the font and the textures they draw with. At the
// render step (frame step 8) every root canvas lays itself out and builds
// its UiDrawList; the lists, lowest sorting order first, then go to the
// presenter when one is set, and a render system can append them to its
// RenderFrame. Headless, nothing else is needed: the lists are plain data.
//
//   auto& ui = UiSystem::Current();
//   ui.SetScreenSize({1080, 2400});
//   ui.SetRenderer(renderer);                         // text and textures
//   ui.SetPresenter([&](auto& lists) { ... });        // or ui.AppendTo(frame)

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/UiDrawList.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {
class Font;
class Renderer;
struct RenderFrame;
}  // namespace Engine

namespace Engine::UI {

class Canvas;

// Something drawn over every canvas (the developer overlay).
class IUiOverlay {
public:
    virtual ~IUiOverlay() = default;
    // Called at the render step after the canvases; null draws nothing.
    virtual const UiDrawList* BuildOverlay() = 0;
};

class UiSystem : public EngineSystem {
public:
    using Presenter = std::function<void(const std::vector<const UiDrawList*>& lists)>;
    using TextureResolver = std::function<TextureHandle(const std::string& resourcePath)>;

    UiSystem();
    ~UiSystem() override;

    // The current runtime's system (made on first use); Find does not make one.
    static UiSystem& Current();
    static UiSystem* Find();

    // Screen resolution in pixels that overlay canvases fill.
    Vector2 ScreenSize() const { return _screenSize; }
    void SetScreenSize(Vector2 size);

    // The renderer that holds fonts and textures, kept weakly; null
    // (headless) is allowed. The default font and the resolved textures
    // belong to it: they are dropped when another renderer is set or when it
    // goes, and made again on the next one.
    void SetRenderer(const std::shared_ptr<Renderer>& renderer);
    Renderer* GetRenderer() const { return _renderer.lock().get(); }
    std::shared_ptr<Renderer> SharedRenderer() const { return _renderer.lock(); }
    // The default font chain (Latin, then CJK), loaded on first use; null without a renderer.
    Font* DefaultFont();
    // Replaces the default font (borrowed; the caller keeps it alive).
    void SetDefaultFont(Font* font);

    // Turns a texture resource path into a renderer texture; results are kept per path.
    void SetTextureResolver(TextureResolver resolver);
    TextureHandle ResolveTexture(const std::string& resourcePath);

    void SetPresenter(Presenter presenter) { _presenter = std::move(presenter); }
    void AddOverlay(IUiOverlay* overlay);
    void RemoveOverlay(IUiOverlay* overlay);

    // Canvases register while enabled.
    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    // Root canvases that draw, lowest sorting order first (ties: the order they were enabled in).
    std::vector<Canvas*> RootCanvases() const;
    void CollectRootCanvases(std::vector<Canvas*>& roots) const;
    bool HasRootCanvas() const;

    // Builds every canvas's list now (also the render step's work).
    void Rebuild();
    // This frame's lists, drawing order; valid until the next rebuild (and
    // while their canvases exist).
    const std::vector<const UiDrawList*>& DrawLists() const { return _lists; }
    // Adds the lists to a frame that a render system is about to draw.
    void AppendTo(RenderFrame& frame) const;

    void Render() override;

private:
    Vector2 _screenSize{1080.0f, 1920.0f};
    void DropRendererResources();
    // Drops what belonged to a renderer that has gone since.
    void ForgetLostRenderer();

    std::weak_ptr<Renderer> _renderer;
    const Renderer* _rendererSeen = nullptr;  // identity only; never dereferenced
    std::unique_ptr<Font> _ownedFont;
    Font* _borrowedFont = nullptr;
    bool _fontTried = false;  // a load failed once: do not retry every frame
    TextureResolver _resolver;
    std::unordered_map<std::string, TextureHandle> _textures;
    Presenter _presenter;
    std::vector<IUiOverlay*> _overlays;
    std::vector<Ref<Canvas>> _canvases;
    std::vector<const UiDrawList*> _lists;
    std::vector<Canvas*> _rootScratch;
};

}  // namespace Engine::UI
