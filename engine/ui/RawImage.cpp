/*
 * Draws one textured quad over the element's rectangle, choosing the texture at draw time from the
 * set handle, the Texture2D or the stored path.
 */
#include "engine/ui/RawImage.h"

#include "engine/core/FieldTraits.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace Engine::UI {

TANGLET_REGISTER_COMPONENT(RawImage)

TextureHandle RawImage::Texture() const {
    if (_texture) return _texture;
    if (_texture2D) {
        RenderSystem* rs = RenderSystem::Find();
        // Without a renderer this gives an empty handle; the stored path is not tried instead.
        return rs && rs->HasRenderer() ? _texture2D->GpuTexture(rs->SharedRenderer()) : TextureHandle{};
    }
    UiSystem* ui = UiSystem::Find();
    return ui ? ui->ResolveTexture(_texturePath) : TextureHandle{};
}

void RawImage::Draw(GraphicDrawContext& ctx) {
    const Color color = FinalColor(ctx.groupAlpha);
    if (color.a <= 0.0f) return;
    EmitQuad(ctx, Texture(), GetRectTransform().GetRect(), _uvRect.Min(), _uvRect.Max(), color);
}

}  // namespace Engine::UI
