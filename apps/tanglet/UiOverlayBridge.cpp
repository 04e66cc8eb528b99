#include "apps/tanglet/UiOverlayBridge.h"

#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"

namespace Tanglet {

UiOverlayBridge::UiOverlayBridge() { Engine::RenderSystem::Current().AddOverlaySource(this); }

UiOverlayBridge::~UiOverlayBridge() {
    if (auto* rs = Engine::RenderSystem::Find()) rs->RemoveOverlaySource(this);
}

void UiOverlayBridge::CollectOverlays(std::vector<Engine::OverlayEntry>& out) {
    Engine::UI::UiSystem* ui = Engine::UI::UiSystem::Find();
    if (!ui || ui->RootCanvases().empty()) return;
    ui->SetScreenSize({static_cast<float>(Engine::Screen::Width()), static_cast<float>(Engine::Screen::Height())});
    Engine::RenderSystem& rs = Engine::RenderSystem::Current();
    if (!ui->GetRenderer()) ui->SetRenderer(rs.GetRenderer());
    // The lists are rebuilt here so that the frame shows this frame's UI
    // even when the UI's own render hook runs after this one.
    ui->Rebuild();
    int order = 0;
    for (const Engine::UiDrawList* list : ui->DrawLists()) out.push_back({list, order++});
}

}  // namespace Tanglet
