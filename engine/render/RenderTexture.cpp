/*
 * Makes the GPU target lazily and ties it to the renderer that made it: the weak _owner tells
 * GpuTarget whether _handle is still meaningful, and the destructor whether there is anything left
 * to free.
 */
#include "engine/render/RenderTexture.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace Engine {

TANGLET_REGISTER_DATA_ASSET(RenderTexture)

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : _width(std::max(width, 1)), _height(std::max(height, 1)), _depth(depthBits) {
    if (width <= 0 || height <= 0) Log::Error("RenderTexture: {} x {} is not a size; using at least 1 x 1", width, height);
}

RenderTexture::~RenderTexture() {
    // The render system holds a raw pointer to the active target, which would dangle.
    if (RenderSystem* rs = Runtime::HasCurrent() ? RenderSystem::Find() : nullptr; rs && rs->ActiveTarget() == this)
        rs->SetActiveTarget(nullptr);
    if (auto renderer = _owner.lock(); renderer && _handle) renderer->DestroyRenderTexture(_handle);
}

RenderTexture* RenderTexture::Active() {
    RenderSystem* rs = Runtime::HasCurrent() ? RenderSystem::Find() : nullptr;
    return rs ? rs->ActiveTarget() : nullptr;
}

void RenderTexture::SetActive(RenderTexture* target) {
    if (!Runtime::HasCurrent()) return;
    RenderSystem& rs = RenderSystem::Current();
    rs.SetActiveTarget(target);
    if (auto renderer = rs.HasRenderer() ? rs.SharedRenderer() : nullptr)
        renderer->SetActiveTarget(target ? target->GpuTarget(renderer) : RenderTextureHandle{});
}

RenderTextureHandle RenderTexture::GpuTarget(const std::shared_ptr<Renderer>& renderer) {
    if (!renderer) return {};
    // Also true after the owner has died, so a remade renderer gets a new target instead of an id
    // from the old one.
    if (_owner.lock() != renderer) {
        _owner = renderer;
        // 24 and 32 give 24 bits; 0 and 16 give 16.
        _handle = renderer->CreateRenderTexture(_width, _height, _depth >= 24 ? 24 : 16);
    }
    return _handle;
}

}  // namespace Engine
