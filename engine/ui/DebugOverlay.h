#pragma once
// The developer overlay (Dear ImGui, from the platform layer) drawn over
// every canvas. Windows are callbacks that make ImGui calls once per frame;
// while the pointer is over an ImGui window the overlay takes it, so the
// UI and the game below do not see it.
//
//   UI::DebugOverlay overlay(renderer);
//   overlay.AddWindow([] { ImGui::Begin("Debug"); ImGui::End(); });

#include "engine/ui/ImGuiHost.h"
#include "engine/ui/UiSystem.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine::UI {

class DebugOverlay final : public IUiOverlay {
public:
    // Hooks into the current runtime's UiSystem and EventSystem until destroyed.
    // The overlay's font atlas starts on `renderer` and follows the UI's
    // renderer when that changes.
    explicit DebugOverlay(const std::shared_ptr<Renderer>& renderer);
    ~DebugOverlay() override;
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;

    uint32_t AddWindow(std::function<void()> draw);
    void RemoveWindow(uint32_t id);
    bool Visible() const { return _visible; }
    void SetVisible(bool visible) { _visible = visible; }

    const UiDrawList* BuildOverlay() override;

private:
    ImGuiHost _overlay;
    struct Window {
        uint32_t id;
        std::function<void()> draw;
    };
    std::vector<Window> _windows;
    uint32_t _lastId = 0;
    bool _visible = true;
};

}  // namespace Engine::UI
