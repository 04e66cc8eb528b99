#pragma once
// Connects the UI to the rest of a running program: the canvases are handed
// to the render system at its render step (whichever of the two systems the
// runtime made first), the UI gets the screen size and the renderer it draws
// with, and the window's pointer events reach the event system. A program
// that shows UI keeps one alive for its runtime.

#include "engine/render/RenderSystem.h"

namespace Engine::UI {

class UiBridge final : public IOverlaySource {
public:
    UiBridge();
    ~UiBridge() override;
    UiBridge(const UiBridge&) = delete;
    UiBridge& operator=(const UiBridge&) = delete;

    void CollectOverlays(std::vector<OverlayEntry>& out) override;

private:
    int _inputToken = 0;
};

}  // namespace Engine::UI
