#pragma once
// Hands the UI canvases to the render system at its render step, whichever
// of the two systems the runtime made first, and gives the UI the screen
// size and the renderer (fonts, textures) it draws with.

#include "engine/render/RenderSystem.h"

namespace Tanglet {

class UiOverlayBridge final : public Engine::IOverlaySource {
public:
    // Registers with the current runtime's render system; unregisters on destruction.
    UiOverlayBridge();
    ~UiOverlayBridge() override;
    UiOverlayBridge(const UiOverlayBridge&) = delete;
    UiOverlayBridge& operator=(const UiOverlayBridge&) = delete;

    void CollectOverlays(std::vector<Engine::OverlayEntry>& out) override;
};

}  // namespace Tanglet
