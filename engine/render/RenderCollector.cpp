/*
 * Turns primitive types and materials into what a draw needs and appends mesh items to the frame.
 */
#include "engine/render/RenderCollector.h"

#include "engine/render/RenderSystem.h"

namespace Engine {

MeshHandle RenderCollector::PrimitiveMesh(PrimitiveType type) {
    return _renderer ? _system.PrimitiveMesh(type) : MeshHandle{};
}

DrawMaterial RenderCollector::Resolve(const Material& material) {
    TextureHandle texture;
    // Without a renderer or a main texture the handle stays empty, and the material is still
    // converted.
    if (_renderer && material.MainTexture()) texture = material.MainTexture()->GpuTexture(_renderer);
    return material.ToDrawMaterial(texture);
}

void RenderCollector::AddItem(MeshHandle mesh, const Material& material, const Matrix4x4& world, int layer,
                              bool castShadows) {
    _frame.items.push_back({mesh, Resolve(material), world, layer, castShadows, _frame.collectingScene});
}

}  // namespace Engine
