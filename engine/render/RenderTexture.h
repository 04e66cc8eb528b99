#pragma once
// An offscreen colour + depth target for cameras. The GPU side is made on
// first use by the current runtime's renderer. As a data asset:
// {"type": "RenderTexture", "width": 512, "height": 512, "depth": 16}.

#include "engine/core/DataAsset.h"
#include "engine/core/Registration.h"
#include "engine/render/RenderTypes.h"

#include <memory>

namespace Engine {

class Renderer;

class RenderTexture : public DataAsset {
    TANGLET_DATA_ASSET(RenderTexture)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        DataAsset::DeclareFields(f);
        f("width", &RenderTexture::_width);
        f("height", &RenderTexture::_height);
        f("depth", &RenderTexture::_depth);
    }

    RenderTexture() = default;
    // Sizes in pixels; depth bits 16 or 24.
    RenderTexture(int width, int height, int depthBits);
    ~RenderTexture() override;

    int Width() const { return _width; }
    int Height() const { return _height; }
    int Depth() const { return _depth; }

    // The target that Texture2D::ReadPixels reads; null is the screen.
    static RenderTexture* Active();
    static void SetActive(RenderTexture* target);

    // The renderer's target, made on first use (render system use).
    RenderTextureHandle GpuTarget(const std::shared_ptr<Renderer>& renderer);

private:
    int _width = 256, _height = 256, _depth = 24;
    std::weak_ptr<Renderer> _owner;
    RenderTextureHandle _handle;
};

}  // namespace Engine
