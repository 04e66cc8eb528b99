#pragma once
// The phones and tablets the game is shown as: screen size, density and
// safe area. Screen pixels have their origin at the bottom-left.

#include "engine/core/Math.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct DeviceProfile {
    std::string name;
    int width = 0;   // pixels, portrait
    int height = 0;  // pixels
    float dpi = 0;   // dots per inch
    Rect safeArea;   // pixels, bottom-left origin; the whole screen when nothing cuts in
};

namespace DeviceProfiles {

// Every known profile, "phone" first.
std::span<const DeviceProfile> All();
// Null when no profile has that name.
const DeviceProfile* Find(std::string_view name);
// Adds a profile measured at run time (the browser's screen), or replaces the
// one defined before under its name; the fixed profiles cannot be replaced.
// Pointers Find returned for it stay valid.
void Define(const DeviceProfile& profile);
std::vector<std::string> Names();

}  // namespace DeviceProfiles
}  // namespace Engine
