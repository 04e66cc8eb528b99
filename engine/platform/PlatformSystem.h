#pragma once
// The platform step of a runtime (frame step 1): drains the window's events
// (or, without a window, the injected ones) and hands them on. Pointer and
// key events go to the input listeners (the UI event system takes pointer
// events from here); pause and resume reach Application::NotifyPause; quit
// becomes Application::Quit. Opening a window also gives the render system
// its surface and the screen its device.
//
//   auto& platform = PlatformSystem::Current();
//   platform.OpenWindow({.profile = "phone-notch", .headless = true});
//   int token = platform.AddInputListener([](const InputEvent& e) { ... });

#include "engine/core/EngineSystem.h"
#include "engine/core/InputEvent.h"
#include "engine/platform/Window.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Engine {

class PlatformSystem : public EngineSystem {
public:
    using InputListener = std::function<void(const InputEvent& event)>;

    PlatformSystem();
    ~PlatformSystem() override;

    static PlatformSystem& Current();
    static PlatformSystem* Find();

    // Opens the window (headless when asked or when the environment picks the
    // offscreen driver) and makes it the render system's surface. False,
    // logged, when it cannot be made; then the runtime stays windowless.
    bool OpenWindow(const WindowSettings& settings);
    Window* GetWindow() const;
    bool HasWindow() const { return GetWindow() != nullptr; }

    // Pointer and key events, in arrival order; pause, resume and quit too.
    int AddInputListener(InputListener listener);
    void RemoveInputListener(int token);
    // Queued for the next frame's step 1 as if the platform had sent it
    // (scripted runs and tests, window or not).
    void InjectEvent(const InputEvent& event);

    // Events delivered in the last PollEvents (inspection).
    const std::vector<InputEvent>& LastEvents() const { return _events; }

    void PollEvents() override;

private:
    struct Surface;
    std::shared_ptr<Surface> _surface;
    std::vector<InputEvent> _injected;
    std::vector<InputEvent> _events;
    std::map<int, InputListener> _listeners;
    int _nextToken = 1;
};

}  // namespace Engine
