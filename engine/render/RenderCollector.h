#pragma once
// What a renderer component sees while the render system builds a frame:
// the frame to append to and the lookups for GPU meshes and textures. The
// renderer may be null (frames built for inspection without a GL context);
// then mesh and texture handles stay empty.

#include "engine/render/Material.h"
#include "engine/render/PrimitiveType.h"
#include "engine/render/RenderFrame.h"

#include <memory>

namespace Engine {

class Renderer;
class RenderSystem;

class RenderCollector {
public:
    RenderCollector(RenderSystem& system, RenderFrame& frame, std::shared_ptr<Renderer> renderer)
        : _system(system), _frame(frame), _renderer(std::move(renderer)) {}

    RenderFrame& Frame() { return _frame; }
    const std::shared_ptr<Renderer>& GetRenderer() const { return _renderer; }
    MeshHandle PrimitiveMesh(PrimitiveType type);
    DrawMaterial Resolve(const Material& material);
    void AddItem(MeshHandle mesh, const Material& material, const Matrix4x4& world, int layer, bool castShadows);

private:
    RenderSystem& _system;
    RenderFrame& _frame;
    std::shared_ptr<Renderer> _renderer;
};

}  // namespace Engine
