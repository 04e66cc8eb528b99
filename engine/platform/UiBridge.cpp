#include "engine/platform/UiBridge.h"

#include "engine/core/Resources.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

namespace Engine::UI {

UiBridge::UiBridge() {
    RenderSystem::Current().AddOverlaySource(this);
    // Sprite atlases and raw images name their textures by resource path.
    // The textures are held here for the bridge's life: the UI keeps their
    // handles, and unloading unused assets must not pull them away.
    auto held = std::make_shared<std::vector<std::shared_ptr<Texture2D>>>();
    UiSystem::Current().SetTextureResolver([held](const std::string& path) -> TextureHandle {
        std::shared_ptr<Texture2D> texture = Resources::Load<Texture2D>(path);
        std::shared_ptr<Renderer> renderer = RenderSystem::Current().SharedRenderer();
        if (!texture || !renderer) return {};
        held->push_back(texture);
        return texture->GpuTexture(renderer);
    });
    // Straight to the event system at frame step 1, in the order the window delivered them.
    _inputToken = PlatformSystem::Current().AddInputListener([](const InputEvent& e) { EventSystem::Current().HandleInput(e); });
}

UiBridge::~UiBridge() {
    if (auto* rs = RenderSystem::Find()) rs->RemoveOverlaySource(this);
    if (auto* ps = PlatformSystem::Find()) ps->RemoveInputListener(_inputToken);
}

void UiBridge::CollectOverlays(std::vector<OverlayEntry>& out) {
    UiSystem* ui = UiSystem::Find();
    if (!ui || !ui->HasRootCanvas()) return;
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
