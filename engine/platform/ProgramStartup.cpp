/*
 * Turns command-line options and environment variables into a device profile and a headless flag,
 * then applies them to the screen and window. The display options must be added and parsed before
 * ChooseDisplay reads them, and its result feeds SetUpScreen. Nothing is stored here between
 * calls; the profiles live in DeviceProfiles.
 */
#include "engine/platform/ProgramStartup.h"

#include "engine/core/CommandLine.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/render/Screen.h"

#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Engine {

std::string ProgramStartup::DeviceList() {
    std::string names;
    for (const std::string& n : DeviceProfiles::Names()) names += (names.empty() ? "" : ", ") + n;
    return names;
}

void ProgramStartup::AddDisplayOptions(CommandLine& cl) {
    // The help text takes the names known at this call; a profile defined later is missing from
    // it, though ChooseDisplay still finds it.
    cl.Flag("headless", "render offscreen, without a window")
        .Value("device", "NAME", "device profile to show: " + DeviceList() + " (default: phone)");
}

DisplayChoice ProgramStartup::ChooseDisplay(const CommandLine& cl) {
    const std::string device = cl.Get("device", "phone");
    DisplayChoice choice;
    choice.profile = DeviceProfiles::Find(device);
    // SetUpScreen dereferences the profile unchecked, so an unknown name has to end the program
    // here.
    if (!choice.profile) cl.FailAndExit(fmt::format("unknown device '{}' (known: {})", device, DeviceList()));
    // Either source is enough: without the flag, the offscreen driver still makes the run
    // headless.
    choice.headless = cl.Has("headless") || OffscreenVideoDriver();
    return choice;
}

bool ProgramStartup::OffscreenVideoDriver() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && std::strcmp(driver, "offscreen") == 0;
}

bool ProgramStartup::DisplayServerAvailable() {
#if defined(__EMSCRIPTEN__)
    return true;  // the page's canvas
#endif
    // A variable that is set but empty counts as absent, so DISPLAY="" alone gives false.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

void ProgramStartup::TuneHeapForLargeBlocks() {
#if defined(__GLIBC__)
    constexpr int kMapFrom = 256 * 1024;
    // Fixing the mapping limit also fixes the trim limit at its small
    // default; a few MiB at the top of the heap are kept for the next frame
    // rather than handed back and faulted in again.
    constexpr int kKeepAtTop = 4 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMapFrom);
    mallopt(M_TRIM_THRESHOLD, kKeepAtTop);
#endif
}

bool ProgramStartup::SetUpScreen(const DisplayChoice& display, const std::string& program, bool openWindow,
                                 const std::string& title) {
    const DeviceProfile& profile = *display.profile;
    // Comes before the early return, so a run without a window still gets the device's dimensions.
    Screen::SetDevice({profile.width, profile.height, profile.dpi, profile.safeArea});
    if (!openWindow) return true;
    TuneHeapForLargeBlocks();
    WindowSettings settings;
    settings.profile = profile.name;
    settings.headless = display.headless;
    settings.title = title;
    if (PlatformSystem::Current().OpenWindow(settings)) return true;
    fmt::print(stderr, "{}: no window could be opened{}\n", program, display.headless ? "" : " (try --headless)");
    return false;
}

}  // namespace Engine
