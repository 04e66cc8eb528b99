#pragma once
// One prepared set of render pipeline settings, as a data asset:
//   {"type": "RenderPipelineAsset", "shadowResolution": 2048, "msaa": 4, "renderScale": 1}
// QualitySettings makes one of them the active setting.

#include "engine/core/DataAsset.h"
#include "engine/core/Registration.h"
#include "engine/render/RenderTypes.h"

namespace Engine {

class RenderPipelineAsset : public DataAsset {
    TANGLET_DATA_ASSET(RenderPipelineAsset)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        DataAsset::DeclareFields(f);
        f("shadowResolution", &RenderPipelineAsset::_shadowResolution);
        f("msaa", &RenderPipelineAsset::_msaa);
        f("renderScale", &RenderPipelineAsset::_renderScale);
    }

    RenderPipelineAsset() = default;
    RenderPipelineAsset(int shadowResolution, int msaa, float renderScale);

    // Pixels per side of the main light's shadow map.
    int MainLightShadowmapResolution() const { return _shadowResolution; }
    void SetMainLightShadowmapResolution(int pixels) { _shadowResolution = pixels; }
    // Stored as given; 1, 2 or 4 is used, anything else draws as 1.
    int MsaaSampleCount() const { return _msaa; }
    void SetMsaaSampleCount(int samples) { _msaa = samples; }
    // Fraction of the screen resolution rendered, (0, 1].
    float RenderScale() const { return _renderScale; }
    void SetRenderScale(float scale) { _renderScale = scale; }

    // What the renderer is given (sample count and scale made valid).
    RenderPipelineSettings ToSettings() const;

private:
    int _shadowResolution = 2048;
    int _msaa = 1;
    float _renderScale = 1.0f;
};

}  // namespace Engine
