/*
 * Turns a screen size into the canvas scale, either a fixed factor or a logarithmic blend of the
 * width and height ratios.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/core/FieldTraits.h"
#include <cmath>

namespace Engine::UI {

TANGLET_REGISTER_COMPONENT(CanvasScaler)

float CanvasScaler::ScaleWithScreenSize(Vector2 screenSize, Vector2 referenceResolution, float match) {
    // The logarithms need positive ratios.
    if (screenSize.x <= 0 || screenSize.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1.0f;
    const float m = Math::Clamp01(match);
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    // A 1600x600 screen against 800x600 has logs 1 and 0; a match of 0.5 gives 2^0.5, about 1.41.
    return std::exp2((1.0f - m) * logWidth + m * logHeight);
}

float CanvasScaler::ScaleFor(Vector2 screenSize) const {
    float s = _uiScaleMode == ScaleMode::ScaleWithScreenSize
                  ? ScaleWithScreenSize(screenSize, _referenceResolution, _matchWidthOrHeight)
                  : _scaleFactor;
    // A zero or negative scale would fold the canvas onto a point.
    return s > 0.0f && std::isfinite(s) ? s : 1.0f;
}

}  // namespace Engine::UI
