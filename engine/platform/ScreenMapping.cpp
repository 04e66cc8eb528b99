/*
 * Scales by the smaller of the two axis ratios so that the whole screen image fits, and inverts
 * that same fit to turn window points back into screen pixels.
 */
#include "engine/platform/ScreenMapping.h"

#include <algorithm>
#include <cmath>

namespace Engine::ScreenMapping {

Rect FitRect(Vector2 screenSize, Vector2 drawableSize) {
    if (screenSize.x <= 0 || screenSize.y <= 0) return {};
    // For 1080x1920 in a 1000x1000 drawable, min(0.926, 0.521) gives 562.5x1000 with bars of
    // 218.75 at the left and right.
    const float fit = std::min(drawableSize.x / screenSize.x, drawableSize.y / screenSize.y);
    const float w = screenSize.x * fit, h = screenSize.y * fit;
    return {(drawableSize.x - w) * 0.5f, (drawableSize.y - h) * 0.5f, w, h};
}

Vector2 WindowToScreen(Vector2 windowPoint, Vector2 windowSize, Vector2 screenSize) {
    const Rect fit = FitRect(screenSize, windowSize);
    if (fit.width <= 0 || fit.height <= 0) return {0, 0};
    const float fromBottom = windowSize.y - windowPoint.y;
    return {(windowPoint.x - fit.x) * screenSize.x / fit.width, (fromBottom - fit.y) * screenSize.y / fit.height};
}

Vector2Int FitWindow(Vector2Int screenSize, Vector2Int desktopSize, float desktopFraction) {
    const float fraction = std::clamp(desktopFraction, 0.1f, 1.0f);
    // The 1 keeps a small screen from being enlarged. For 1080x1920 on a 1920x1080 desktop at 0.9,
    // 972 / 1920 = 0.506 gives about 546x972.
    const float fit = std::min({1.0f, desktopSize.x * fraction / screenSize.x, desktopSize.y * fraction / screenSize.y});
    return {std::max(1, static_cast<int>(std::floor(screenSize.x * fit))),
            std::max(1, static_cast<int>(std::floor(screenSize.y * fit)))};
}

}  // namespace Engine::ScreenMapping
