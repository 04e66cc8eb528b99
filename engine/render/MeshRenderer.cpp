#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/RenderCollector.h"
#include "engine/render/Renderer.h"

namespace Engine {

TANGLET_REGISTER_COMPONENT(MeshRenderer)

// A run-time mesh and its GPU copy on whichever renderer drew it last.
struct MeshRenderer::CustomMesh {
    MeshData data;
    Bounds bounds;
    uint64_t version = 1;
    uint64_t uploaded = 0;
    std::weak_ptr<Renderer> owner;
    MeshHandle handle;

    ~CustomMesh() {
        if (auto r = owner.lock(); r && handle) r->DestroyMesh(handle);
    }
};

MeshRenderer::MeshRenderer() = default;
MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::SetCustomMesh(const MeshData& mesh) {
    if (!_custom) _custom = std::make_unique<CustomMesh>();
    _custom->data = mesh;
    _custom->bounds = mesh.ComputeBounds();
    ++_custom->version;
}

void MeshRenderer::ClearCustomMesh() { _custom.reset(); }

Matrix4x4 MeshRenderer::DrawMatrix() const {
    return GetTransform().LocalToWorldMatrix() * Math::TRS(Vector3(0.0f), Math::Identity(), _size);
}

Bounds MeshRenderer::GetBounds() const {
    const Bounds& local = _custom ? _custom->bounds : PrimitiveBounds(_primitive);
    return TransformBounds(local, DrawMatrix());
}

void MeshRenderer::Collect(RenderCollector& collector) {
    MeshHandle mesh;
    if (_custom) {
        const auto& renderer = collector.GetRenderer();
        if (renderer) {
            CustomMesh& c = *_custom;
            if (c.owner.lock() != renderer || !c.handle) {
                c.owner = renderer;
                c.handle = renderer->CreateMesh(c.data, true);
                c.uploaded = c.version;
            } else if (c.uploaded != c.version) {
                renderer->UpdateMesh(c.handle, c.data);
                c.uploaded = c.version;
            }
            mesh = c.handle;
        }
    } else {
        mesh = collector.PrimitiveMesh(_primitive);
    }
    collector.AddItem(mesh, ActiveMaterial(), DrawMatrix(), GetGameObject().Layer(), CastsShadows());
}

}  // namespace Engine
