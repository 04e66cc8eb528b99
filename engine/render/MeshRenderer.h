#pragma once
// Draws one generated primitive mesh at the object's transform, scaled by
// `size` on top of the transform's scale; or a mesh given at run time,
// uploaded again whenever it changes. With the Dynamic primitive it draws the
// mesh of the first IDynamicMeshSource component on its own object (a Cloth)
// at the object's transform (`size` does not apply: the source's vertices are
// the shape), from both sides: the sheet gets a back face with its own normal
// and a hair of thickness, so thin cloth is lit, outlined and casts shadows
// whichever side faces the camera or the light.

#include "engine/render/MeshData.h"
#include "engine/render/PrimitiveType.h"
#include "engine/render/RendererComponent.h"

#include <memory>

namespace Engine {

class MeshRenderer : public RendererComponent {
    TANGLET_COMPONENT(MeshRenderer)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        RendererComponent::DeclareFields(f);
        f("primitive", &MeshRenderer::_primitive);
        f("size", &MeshRenderer::_size);
    }
    MeshRenderer();
    ~MeshRenderer() override;

    PrimitiveType Primitive() const { return _primitive; }
    void SetPrimitive(PrimitiveType type) { _primitive = type; }
    const Vector3& Size() const { return _size; }
    void SetSize(const Vector3& size) { _size = size; }

    // Replaces the primitive with this mesh (local space) until cleared;
    // call again after editing the data (cloth every frame).
    void SetCustomMesh(const MeshData& mesh);
    void ClearCustomMesh();
    bool HasCustomMesh() const { return _custom != nullptr; }

    // The run-time mesh drawn last (custom, or the two-sided dynamic one, in
    // local space); null while a generated primitive draws.
    const MeshData* RuntimeMeshData() const;

    // The object's matrix with `size` applied.
    Matrix4x4 DrawMatrix() const;
    Bounds GetBounds() const override;
    void Collect(RenderCollector& collector) override;

private:
    struct RuntimeMesh;
    // Rebuilds the dynamic mesh when its source changed; false when there is nothing to draw.
    bool RefreshDynamic();

    PrimitiveType _primitive = PrimitiveType::Box;
    Vector3 _size{1.0f};
    std::unique_ptr<RuntimeMesh> _custom;
    std::unique_ptr<RuntimeMesh> _dynamic;
};

}  // namespace Engine
