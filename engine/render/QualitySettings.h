#pragma once
// The active render pipeline setting of the current runtime. Until one is
// set the renderer uses RenderPipelineSettings' defaults (2048, MSAA 1, scale 1).

#include "engine/render/RenderPipelineAsset.h"

#include <memory>

namespace Engine {

class QualitySettings {
public:
    static std::shared_ptr<RenderPipelineAsset> RenderPipeline();
    // Null goes back to the defaults. The asset's values are read every frame,
    // so later edits to it take effect at the next render.
    static void SetRenderPipeline(std::shared_ptr<RenderPipelineAsset> asset);
};

}  // namespace Engine
