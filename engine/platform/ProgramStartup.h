#pragma once
// The start-up that every program of the game shares: the --device and
// --headless options with the device list in their help, the choice of a
// headless run (asked for, or the offscreen video driver), and the screen:
// the device's size, density and safe area, then the window.
//
//   ProgramStartup::AddDisplayOptions(cl);
//   cl.ParseOrExit(argc, argv);
//   const DisplayChoice display = ProgramStartup::ChooseDisplay(cl);
//   Runtime runtime(...);
//   if (!ProgramStartup::SetUpScreen(display, "tanglet", true)) return 1;

#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Window.h"

#include <string>

namespace Engine {

class CommandLine;

struct DisplayChoice {
    const DeviceProfile* profile = nullptr;  // never null once chosen
    bool headless = false;                   // offscreen rendering, no window shown
};

class ProgramStartup {
public:
    // "phone, phone-notch, ..." for help texts.
    static std::string DeviceList();
    // --headless and --device NAME (default: phone).
    static void AddDisplayOptions(CommandLine& cl);
    // What the parsed options and the environment choose; an unknown device
    // name ends the program with the usage status.
    static DisplayChoice ChooseDisplay(const CommandLine& cl);
    // SDL_VIDEODRIVER=offscreen: no display to open a window on.
    static bool OffscreenVideoDriver();
    // DISPLAY or WAYLAND_DISPLAY is set. Without a display server the window
    // system falls back to an invisible window that nobody can close.
    static bool DisplayServerAvailable();
    // Sets the C heap up for a program that draws: every block from 256 KiB
    // up (a software GL's textures and targets, read-backs) gets a mapping of
    // its own that goes back to the system when freed. glibc's default raises
    // that limit to the largest block freed so far, after which such blocks
    // come from the heap and pin its high-water mark for the rest of the run.
    // Called by SetUpScreen before the window opens; does nothing where the
    // C library has no such setting.
    static void TuneHeapForLargeBlocks();
    // The screen of the current runtime takes the device's size, density and
    // safe area; with `openWindow` the window opens too (offscreen when
    // headless), after TuneHeapForLargeBlocks. False, after telling stderr why as "<program>: ...", when no
    // window could be opened.
    static bool SetUpScreen(const DisplayChoice& display, const std::string& program, bool openWindow,
                            const std::string& title = "Tanglet");
};

}  // namespace Engine
