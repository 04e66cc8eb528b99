/*
 * Stores no setting itself: both calls go to whichever render system is current at that moment.
 */
#include "engine/render/QualitySettings.h"

#include "engine/render/RenderSystem.h"

namespace Engine {

std::shared_ptr<RenderPipelineAsset> QualitySettings::RenderPipeline() { return RenderSystem::Current().Pipeline(); }

void QualitySettings::SetRenderPipeline(std::shared_ptr<RenderPipelineAsset> asset) {
    RenderSystem::Current().SetPipeline(std::move(asset));
}

}  // namespace Engine
