/*
 * Runs registered window callbacks inside one ImGui frame each time BuildOverlay is called, and
 * gets first refusal on input through the event system's interceptor. While hidden or without
 * windows it opens no frame and takes no events.
 */
#include "engine/ui/ImGuiOverlay.h"

#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"

#include <cmath>

namespace Engine::UI {

ImGuiOverlay::ImGuiOverlay(const std::shared_ptr<Renderer>& renderer) : _imgui(renderer) {
    UiSystem::Current().AddOverlay(this);
    EventSystem::Current().SetInterceptor(
        [this](const InputEvent& e) { return _visible && !_windows.empty() && _imgui.HandleEvent(e); });
}

ImGuiOverlay::~ImGuiOverlay() {
    if (UiSystem* ui = UiSystem::Find()) ui->RemoveOverlay(this);
    // The interceptor captures this object, so it must be gone before the object is.
    if (EventSystem* events = EventSystem::Find()) events->SetInterceptor(nullptr);
}

uint32_t ImGuiOverlay::AddWindow(std::function<void()> draw) {
    _windows.push_back({++_lastId, std::move(draw)});
    return _lastId;
}

void ImGuiOverlay::RemoveWindow(uint32_t id) {
    std::erase_if(_windows, [id](const Window& w) { return w.id == id; });
}

const UiDrawList* ImGuiOverlay::BuildOverlay() {
    if (!_visible || _windows.empty()) return nullptr;
    UiSystem& ui = UiSystem::Current();
    if (std::shared_ptr<Renderer> renderer = ui.SharedRenderer(); renderer && !_imgui.BelongsTo(renderer.get()))
        _imgui.SetRenderer(renderer);
    const Vector2 screen = ui.ScreenSize();
    _imgui.BeginFrame({static_cast<int>(std::lround(screen.x)), static_cast<int>(std::lround(screen.y))},
                      Time::UnscaledDeltaTime());
    // Works on a copy because a callback may add or remove windows, which would invalidate
    // iteration over _windows; such changes show from the next frame.
    const std::vector<Window> windows = _windows;
    for (const Window& w : windows) w.draw();
    return &_imgui.EndFrame();
}

}  // namespace Engine::UI
