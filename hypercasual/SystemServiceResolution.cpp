// The hub's render-resolution scaling: the render size from a target density
// with a floor on the shorter side, the render pipeline setting chosen by
// shadow-map resolution, and one step up or down after every level.

#include "hypercasual/SystemService.h"

#include "engine/core/Application.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Brindle::HyperCasual {

// Needs the physical size and density to be filled in first, as physicalDpi is a divisor.
float SystemService::UpdateResolution(float dpi, int msaa) {
    const Engine::Culture& culture = Engine::Application::Current().DeviceCulture();
    const float w = static_cast<float>(physicalWidth);
    const float h = static_cast<float>(physicalHeight);
    const float diagonal = std::sqrt(w * w + h * h);
    // The diagonal cancels out, leaving dpi / physicalDpi. A 1080x2400 screen of 400 dpi with a
    // target of 200 gives 0.5, so 540x1200.
    float scale = (diagonal / physicalDpi) * dpi / diagonal;
    float sw = scale * w;
    float sh = scale * h;
    const float minVmin = static_cast<float>(resolutionSettings.minVmin);
    // Raises the scale when the shorter side falls below the floor, keeping the aspect ratio. With
    // minVmin 720 the example's 540 becomes 720, the scale 0.667 and the long side 1600. The
    // second branch does the same for landscape and square screens.
    if (sw < sh && sw < minVmin) {
        scale = minVmin / w;
        sw = minVmin;
        sh = scale * h;
    } else if (sw >= sh && sh < minVmin) {
        scale = minVmin / h;
        sh = minVmin;
        sw = scale * w;
    }
    // Capped so that the render size never exceeds the physical one, even when the target density
    // or the floor asks for more.
    renderScale = std::min(scale, 1.0f);
    const float longSide = std::max(sw, sh);

    const auto& assets = resolutionSettings.urpAssets;
    // Looks for the smallest shadow map strictly larger than the long side, and remembers the
    // largest as a fallback. Given 1024, 2048 and 4096, a long side of 1600 picks 2048, while 5000
    // picks 4096 and logs index -1. Empty entries are skipped.
    int chosen = -1, greatest = -1;
    for (size_t i = 0; i < assets.size(); ++i) {
        if (!assets[i]) continue;
        const int res = assets[i]->MainLightShadowmapResolution();
        if (static_cast<float>(res) > longSide && (chosen < 0 || res < assets[chosen]->MainLightShadowmapResolution()))
            chosen = static_cast<int>(i);
        if (greatest < 0 || res > assets[greatest]->MainLightShadowmapResolution()) greatest = static_cast<int>(i);
    }
    if (greatest < 0) throw std::runtime_error("解像度がありえない: " + culture.FormatGeneral(longSide));
    const int index = chosen;
    const auto& asset = assets[static_cast<size_t>(chosen >= 0 ? chosen : greatest)].asset;

    Engine::Log::Info(fmt::format("SetReso: physicalDpi={} settingDpi={} {}x{} scale={} shadow={} msaa={} index={}",
                                  culture.FormatGeneral(physicalDpi), culture.FormatGeneral(dpi), culture.FormatGeneral(w),
                                  culture.FormatGeneral(h), culture.FormatGeneral(renderScale),
                                  asset->MainLightShadowmapResolution(), msaa, index));
    // Sample counts other than 1, 2 and 4 fall back to 1.
    asset->SetMsaaSampleCount(msaa == 1 || msaa == 2 || msaa == 4 ? msaa : 1);
    Engine::Screen::SetResolution(static_cast<int>(std::ceil(w * renderScale)), static_cast<int>(std::ceil(h * renderScale)));
    // The screen resolution already carries the scaling, so the pipeline must not scale a second
    // time.
    asset->SetRenderScale(1.0f);
    Engine::QualitySettings::SetRenderPipeline(asset);
    // Can differ from the requested density because of the floor and the cap: the example asked
    // for 200 and gets about 267.
    return physicalDpi * renderScale;
}

void SystemService::TryChangeResolution(double avgFrameTime) {
    if (!saveData) return;
    const double fps = 1000.0 / avgFrameTime;
    float newDpi = saveData->urpDpi;
    int newMsaa = saveData->msaa;
    const int msaa = saveData->msaa;
    // Going up, density grows first and multisampling doubles only once density has reached the
    // screen's. Going down, multisampling halves first and density shrinks only below 24 fps. At
    // 40 fps with msaa 1 nothing changes.
    if (fps > 55) {
        if (saveData->urpDpi < Engine::Screen::Dpi()) newDpi = saveData->urpDpi * 1.1f;
        else if (msaa == 1 || msaa == 2) newMsaa = std::min(msaa * 2, 4);
    } else {
        if (msaa == 4 || msaa == 2) newMsaa = msaa / 2;
        else if (fps < 24) newDpi = saveData->urpDpi * 0.9f;
    }
    const Engine::Culture& culture = Engine::Application::Current().DeviceCulture();
    Engine::Log::Info(fmt::format("TryChangeReso: {} dpi: {} -> {} msaa: {} -> {}", culture.FormatFixed(fps, 2),
                                  culture.FormatGeneral(saveData->urpDpi), culture.FormatGeneral(newDpi), msaa, newMsaa));
    if (newDpi != saveData->urpDpi || newMsaa != saveData->msaa) {
        // Stores the density reached, not the one asked for, so the next step starts from what is
        // really on screen.
        saveData->urpDpi = UpdateResolution(newDpi, newMsaa);
        saveData->msaa = newMsaa;
        Save();
    }
}

int SystemService::ScreenWidth() const {
    // Rounds up exactly as UpdateResolution does, so the result matches the size it passed to the
    // screen.
    return static_cast<int>(std::ceil(static_cast<float>(physicalWidth) * renderScale));
}
int SystemService::ScreenHeight() const {
    return static_cast<int>(std::ceil(static_cast<float>(physicalHeight) * renderScale));
}
float SystemService::ScreenDpi() const { return physicalDpi * renderScale; }

}  // namespace Brindle::HyperCasual
