/*
 * Keeps pipeline values as they were given and brings them into range only in ToSettings, so the
 * getters may return values that the renderer never gets.
 */
#include "engine/render/RenderPipelineAsset.h"

#include "engine/core/FieldTraits.h"
#include <algorithm>

namespace Engine {

TANGLET_REGISTER_DATA_ASSET(RenderPipelineAsset)

RenderPipelineAsset::RenderPipelineAsset(int shadowResolution, int msaa, float renderScale)
    : _shadowResolution(shadowResolution), _msaa(msaa), _renderScale(renderScale) {}

RenderPipelineSettings RenderPipelineAsset::ToSettings() const {
    RenderPipelineSettings s;
    s.shadowMapResolution = std::clamp(_shadowResolution, 64, 8192);
    s.msaaSamples = ValidMsaaSamples(_msaa);
    // Zero, negative and NaN scales fail the test and become 1; 1.5 is cut to 1.
    s.renderScale = _renderScale > 0.0f ? std::min(_renderScale, 1.0f) : 1.0f;
    return s;
}

}  // namespace Engine
