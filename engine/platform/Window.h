#pragma once
// The game's portrait window with its OpenGL ES 3.0 context, or, headless,
// an offscreen surface of the same frames (no display server needed). The
// screen keeps the device profile's pixel coordinates whatever the window's
// size on the desktop; pointer positions are converted into them.

#include "engine/platform/DeviceProfile.h"
#include "engine/core/InputEvent.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

struct WindowSettings {
    std::string profile = "phone";
    // Offscreen. Also chosen when the environment asks for the offscreen video driver.
    bool headless = false;
    std::string title = "Tanglet";
    float desktopFraction = 0.9f;  // of the desktop's height a window may take
    bool vsync = false;            // pacing is the frame pacer's job
};

class Window {
public:
    // Null, with a logged error saying why, when no window or context can be made.
    static std::unique_ptr<Window> Create(const WindowSettings& settings);
    virtual ~Window() = default;

    virtual const DeviceProfile& Profile() const = 0;
    virtual bool Headless() const = 0;
    // Screen resolution in pixels: the profile's until SetResolution.
    virtual Vector2Int ScreenSize() const = 0;
    virtual void SetResolution(int width, int height) = 0;
    virtual float ScreenDpi() const = 0;
    virtual Rect SafeArea() const = 0;  // in screen pixels
    // The window's framebuffer in pixels (what presentation fills).
    virtual Vector2Int DrawableSize() const = 0;

    // Appends the events that came in since the last call.
    virtual void PollEvents(std::vector<InputEvent>& events) = 0;
    virtual void SwapBuffers() = 0;
    // Makes this window's GL context the current one.
    virtual void MakeCurrent() = 0;

    // Automation (scripted runs, tests): queues what a user would cause.
    // Window points have the top-left origin in window units.
    virtual void InjectPointer(InputEventType type, Vector2 windowPoint) = 0;
    virtual void InjectFocus(bool focused) = 0;
    virtual void InjectMinimized(bool minimized) = 0;
    virtual void InjectQuit() = 0;
    virtual Vector2Int WindowSize() const = 0;  // window units
};

}  // namespace Engine
