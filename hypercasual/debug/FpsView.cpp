/*
 * Measures smoothed frame times and writes them as frame rates. Awake seeds the second average and
 * disables the text, so Show has to come after it. Update feeds both averages on every call but
 * builds the text only while it is enabled.
 */
#include "hypercasual/debug/FpsView.h"

#include "hypercasual/SystemService.h"

#include "engine/core/Application.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace Brindle::HyperCasual {

TANGLET_REGISTER_COMPONENT(FpsView)

void FpsView::Awake() {
    // Starts at the power of the initial frameTime, so both rates begin at 60 instead of the spike
    // rate climbing from zero.
    frameTimePowered = std::pow(frameTime, spikePower);
    if (auto* t = text.Get()) t->SetEnabled(false);
}

void FpsView::Show(SystemService& service) {
    systemService = &service;
    if (auto* t = text.Get()) t->SetEnabled(true);
}

void FpsView::Hide() {
    if (auto* t = text.Get()) t->SetEnabled(false);
}

bool FpsView::Shown() const {
    auto* t = text.Get();
    return t && t->Enabled();
}

void FpsView::Update() {
    const float dt = Engine::Time::UnscaledDeltaTime();
    // Outside 0 to 1 the averages would overshoot or run away. At 0 they stay frozen, at 1 they
    // equal the last frame.
    const float k = std::clamp(interpolation, 0.0f, 1.0f);
    frameTime += (dt - frameTime) * k;
    frameTimePowered += (std::pow(dt, spikePower) - frameTimePowered) * k;

    Engine::UI::Text* t = text.Get();
    if (!t || !t->Enabled()) return;
    const auto& culture = Engine::Application::Current().DeviceCulture();
    const double average = frameTime > 0 ? 1.0 / frameTime : 0.0;
    // The root brings the mean back to seconds. From a steady 1/60 s, one frame of 0.1 s with the
    // default settings gives an average of 48.0 but a spike rate of about 14.5.
    const double spike = frameTimePowered > 0 ? 1.0 / std::pow(static_cast<double>(frameTimePowered), 1.0 / spikePower) : 0.0;
    const int width = systemService ? systemService->ScreenWidth() : 0;
    const int height = systemService ? systemService->ScreenHeight() : 0;
    const float dpi = systemService ? systemService->physicalDpi * systemService->renderScale : 0.0f;
    t->SetText("AVG: " + culture.FormatFixed(average, 1) + "\nSPK: " + culture.FormatFixed(spike, 1) + "\n" +
               culture.FormatFixed(width, 0) + "x" + culture.FormatFixed(height, 0) + " dpi=" + culture.FormatGeneral(dpi));
}

}  // namespace Brindle::HyperCasual
