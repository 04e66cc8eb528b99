/*
 * Serves the screen's size, density and safe area from the current runtime's render system, or
 * from a default ScreenInfo while there is no runtime. Both setters check the size before they
 * look for a runtime, so a size that is not positive is logged even without one, while a good size
 * is then dropped silently.
 */
#include "engine/render/Screen.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderSystem.h"

#include <cmath>

namespace Engine {

namespace {

// Without a runtime the screen reads as the default phone.
const ScreenInfo& Read() {
    static const ScreenInfo fallback;
    return Runtime::HasCurrent() ? RenderSystem::Current().GetScreen() : fallback;
}

}  // namespace

int Screen::Width() { return Read().width; }
int Screen::Height() { return Read().height; }
float Screen::Dpi() { return Read().dpi; }
Rect Screen::SafeArea() { return Read().safeArea; }
ScreenInfo Screen::Info() { return Read(); }

void Screen::SetResolution(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("Screen::SetResolution: {} x {} is not a screen size; ignored", width, height);
        return;
    }
    if (!Runtime::HasCurrent()) return;
    RenderSystem& rs = RenderSystem::Current();
    ScreenInfo info = rs.GetScreen();
    // Taken before info.width and info.height are overwritten, since the old size is the divisor:
    // going from 1920 to 960 high turns a safe height of 1800 into 900.
    const float sx = static_cast<float>(width) / static_cast<float>(info.width);
    const float sy = static_cast<float>(height) / static_cast<float>(info.height);
    info.safeArea = {info.safeArea.x * sx, info.safeArea.y * sy, info.safeArea.width * sx, info.safeArea.height * sy};
    info.width = width;
    info.height = height;
    rs.SetScreen(info);
}

void Screen::SetDevice(const ScreenInfo& info) {
    if (info.width <= 0 || info.height <= 0) {
        Log::Error("Screen::SetDevice: {} x {} is not a screen size; ignored", info.width, info.height);
        return;
    }
    if (Runtime::HasCurrent()) RenderSystem::Current().SetScreen(info);
}

}  // namespace Engine
