#pragma once
// The hub's render-resolution settings: the prepared render pipeline settings
// to choose from by shadow-map resolution, the density of a new save record
// and the least pixel count of the render resolution's shorter side.

#include "engine/core/Resources.h"
#include "engine/render/RenderPipelineAsset.h"

#include <vector>

namespace Brindle::HyperCasual {

struct ResolutionSettings {
    std::vector<Engine::AssetRef<Engine::RenderPipelineAsset>> urpAssets;
    float defaultUrpDpi = 250;  // dots per inch
    int minVmin = 480;          // pixels

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("urpAssets", &ResolutionSettings::urpAssets);
        f("defaultUrpDpi", &ResolutionSettings::defaultUrpDpi);
        f("minVmin", &ResolutionSettings::minVmin);
    }
};

}  // namespace Brindle::HyperCasual
