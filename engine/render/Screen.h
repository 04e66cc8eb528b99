#pragma once
// The screen the game draws to: resolution in pixels, density and the safe
// area (pixels, origin bottom-left). Values belong to the current runtime's
// render system; they start from the "phone" device (1080 x 1920, 420 dpi)
// until the platform layer or a program sets a device.

#include "engine/core/Math.h"

namespace Engine {

struct ScreenInfo {
    int width = 1080;    // pixels
    int height = 1920;   // pixels
    float dpi = 420.0f;  // dots per inch
    Rect safeArea{0, 0, 1080, 1920};
};

class Screen {
public:
    static int Width();
    static int Height();
    static float Dpi();
    static Rect SafeArea();
    // The resolution the game renders at (below the device's when the phone
    // is slow); the safe area scales with it, the density stays the device's.
    static void SetResolution(int width, int height);
    // The device the screen shows: sets all four values.
    static void SetDevice(const ScreenInfo& info);
    static ScreenInfo Info();
};

}  // namespace Engine
