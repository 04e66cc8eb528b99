#include "engine/platform/UiBridge.h"

#include "engine/platform/PlatformSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

namespace Engine::UI {

UiBridge::UiBridge() {
    RenderSystem::Current().AddOverlaySource(this);
    // Straight to the event system at frame step 1, in the order the window delivered them.
    _inputToken = PlatformSystem::Current().AddInputListener([](const InputEvent& e) { EventSystem::Current().HandleInput(e); });
}

UiBridge::~UiBridge() {
    if (auto* rs = RenderSystem::Find()) rs->RemoveOverlaySource(this);
    if (auto* ps = PlatformSystem::Find()) ps->RemoveInputListener(_inputToken);
}

void UiBridge::CollectOverlays(std::vector<OverlayEntry>& out) {
    UiSystem* ui = UiSystem::Find();
    if (!ui || ui->RootCanvases().empty()) return;
    ui->SetScreenSize({static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
    RenderSystem& rs = RenderSystem::Current();
    // Follows the render system's renderer, which is remade when a window opens.
    ui->SetRenderer(rs.SharedRenderer());
    // Rebuilt here so that the frame shows this frame's UI even when the UI's
    // own render hook runs after this one.
    ui->Rebuild();
    int order = 0;
    for (const UiDrawList* list : ui->DrawLists()) out.push_back({list, order++});
}

}  // namespace Engine::UI
