#pragma once
// One Dear ImGui context hosted on the engine: feed it the frame's input
// events, open a frame, make ImGui calls, and hand the draw list to the
// renderer (RenderFrame::ui). Its font atlas lives in the renderer.
// UI::ImGuiOverlay puts one over every canvas.

#include "engine/core/InputEvent.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiDrawList.h"

#include <memory>

struct ImGuiContext;

namespace Engine {

class ImGuiHost {
public:
    // The font atlas goes on `renderer` (kept weakly, see Font.h).
    explicit ImGuiHost(const std::shared_ptr<Renderer>& renderer);
    ~ImGuiHost();
    ImGuiHost(const ImGuiHost&) = delete;
    ImGuiHost& operator=(const ImGuiHost&) = delete;

    // Pointer and key events; returns true when the overlay takes the event
    // (the pointer is over one of its windows), so the game should not.
    bool HandleEvent(const InputEvent& event);
    // Starts an ImGui frame for a screen of this size (pixels); delta in seconds.
    void BeginFrame(Vector2Int screenSize, float deltaSeconds);
    // Moves the font atlas to another renderer (the old one may be gone).
    void SetRenderer(const std::shared_ptr<Renderer>& renderer);
    bool BelongsTo(const Renderer* renderer) const { return renderer && _renderer.lock().get() == renderer; }
    // Ends the frame; the list is valid until the next BeginFrame.
    const UiDrawList& EndFrame();

private:
    std::weak_ptr<Renderer> _renderer;
    Bitmap _fontPixels;
    ImGuiContext* _context = nullptr;
    TextureHandle _fontTexture;
    UiDrawList _drawList;
    Vector2Int _screenSize{1, 1};
};

}  // namespace Engine
