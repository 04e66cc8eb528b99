/*
 * Carries facts between the page and the engine: connectivity and screen geometry come in, the
 * first-frame signal goes out. The geometry arrives as environment variables, is parsed into a
 * device profile and is registered by name, so DefineBrowserProfile has to run before that name is
 * looked up.
 */
#include "engine/platform/web/Browser.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceProfile.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

namespace Engine::Web {

namespace {

// navigator.onLine follows the phone's connection (and the DevTools switch).
NetworkReachability BrowserReachability() {
    const int online = MAIN_THREAD_EM_ASM_INT({ return navigator.onLine ? 1 : 0; });
    return online ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

// The variable exists for its initializer, which installs the probe during static initialization
// without anyone calling it.
[[maybe_unused]] const bool g_reachability = [] {
    Application::SetReachabilityProbe(&BrowserReachability);
    return true;
}();

}  // namespace

std::string DefineBrowserProfile() {
    // tanglet-page.js writes "WxH@RATIO" and "top,right,bottom,left" in device pixels.
    const char* screen = std::getenv("TANGLET_SCREEN");
    const char* insets = std::getenv("TANGLET_SAFE_AREA");
    int width = 0, height = 0;
    float ratio = 1.0f;
    if (!screen || std::sscanf(screen, "%dx%d@%f", &width, &height, &ratio) != 3 || width <= 0 || height <= 0) {
        Log::Warning("Browser: the page gave no screen size; showing the phone profile");
        return "phone";
    }
    int top = 0, right = 0, bottom = 0, left = 0;
    // Insets that are missing or cannot be parsed stay 0, which makes the whole screen the safe
    // area.
    if (insets) std::sscanf(insets, "%d,%d,%d,%d", &top, &right, &bottom, &left);
    DeviceProfile profile;
    profile.name = "browser";
    profile.width = width;
    profile.height = height;
    profile.dpi = 160.0f * ratio;
    // The origin is at the bottom-left, so y starts at the bottom inset: a 1000x2000 screen with
    // 100 at the top and 50 at the bottom gives {0, 50, 1000, 1850}.
    profile.safeArea = {static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(width - left - right),
                        static_cast<float>(height - top - bottom)};
    DeviceProfiles::Define(profile);
    Log::Info("Browser: screen {}x{} at pixel ratio {}, safe area insets {} {} {} {}", width, height, ratio, top, right,
              bottom, left);
    return profile.name;
}

void ReportFirstFrame() {
    MAIN_THREAD_EM_ASM({
        if (Module.firstFrame) Module.firstFrame();
    });
}

}  // namespace Engine::Web
