#pragma once
// Dear ImGui windows drawn over every canvas, through one ImGuiHost: the
// overlay developer tools put their windows on. Windows are callbacks that make ImGui calls once per frame;
// while the pointer is over an ImGui window the overlay takes it, so the
// UI and the game below do not see it.
//
//   UI::ImGuiOverlay overlay(renderer);
//   overlay.AddWindow([] { ImGui::Begin("Debug"); ImGui::End(); });

#include "engine/ui/ImGuiHost.h"
#include "engine/ui/UiSystem.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine::UI {

class ImGuiOverlay final : public IUiOverlay {
public:
    // Hooks into the current runtime's UiSystem and EventSystem until destroyed.
    // The overlay's font atlas starts on `renderer` and follows the UI's
    // renderer when that changes.
    explicit ImGuiOverlay(const std::shared_ptr<Renderer>& renderer);
    ~ImGuiOverlay() override;
    ImGuiOverlay(const ImGuiOverlay&) = delete;
    ImGuiOverlay& operator=(const ImGuiOverlay&) = delete;

    uint32_t AddWindow(std::function<void()> draw);
    void RemoveWindow(uint32_t id);
    bool Visible() const { return _visible; }
    void SetVisible(bool visible) { _visible = visible; }

    const UiDrawList* BuildOverlay() override;

private:
    ImGuiHost _imgui;
    struct Window {
        uint32_t id;
        std::function<void()> draw;
    };
    std::vector<Window> _windows;
    uint32_t _lastId = 0;
    bool _visible = true;
};

}  // namespace Engine::UI
