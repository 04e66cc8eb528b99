/*
 * Places each primitive part on its bone through PartMatrix, which feeds both the bounds and the
 * submitted draw items.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/FieldTraits.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderCollector.h"

namespace Engine {

TANGLET_REGISTER_COMPONENT(SkinnedMeshRenderer)

Matrix4x4 SkinnedMeshRenderer::PartMatrix(const SkinnedPart& part) const {
    const Transform* bone = part.bone.Get();
    const Matrix4x4& parent = bone ? bone->LocalToWorldMatrix() : GetTransform().LocalToWorldMatrix();
    // Applied right to left: size, rotation, offset, then the bone. So size does not stretch
    // localPosition, but a scaled bone does.
    return parent * Math::TRS(part.localPosition, Math::Euler(part.localEuler), part.size);
}

Bounds SkinnedMeshRenderer::GetBounds() const {
    if (_parts.empty()) return {GetTransform().Position(), Vector3(0.0f)};
    // Seeded from the first part; an empty box at the object's position would stretch the bounds
    // to a place where nothing may be drawn.
    Bounds total = TransformBounds(PrimitiveBounds(_parts[0].primitive), PartMatrix(_parts[0]));
    for (size_t i = 1; i < _parts.size(); ++i)
        total.Encapsulate(TransformBounds(PrimitiveBounds(_parts[i].primitive), PartMatrix(_parts[i])));
    return total;
}

void SkinnedMeshRenderer::Collect(RenderCollector& collector) {
    const Material& material = ActiveMaterial();
    const int layer = GetGameObject().Layer();
    for (const SkinnedPart& part : _parts)
        collector.AddItem(collector.PrimitiveMesh(part.primitive), material, PartMatrix(part), layer, CastsShadows());
}

}  // namespace Engine
