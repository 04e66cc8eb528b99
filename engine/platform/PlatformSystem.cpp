/*
 * Joins the window to the rest of the runtime. OpenWindow wraps the window in a surface shared
 * with the render system; PollEvents then gathers window and injected events into one list and
 * hands them out, first to the Application for pause, resume and quit, then to the listeners in
 * token order. A static initialiser also registers a maker of offscreen surfaces for runs that
 * draw without opening a window.
 */
#include "engine/platform/PlatformSystem.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace Engine {

// The window as the render system's surface; shared, so that whichever of
// the two systems goes last closes it after the renderer is gone.
struct PlatformSystem::Surface final : IRenderSurface {
    std::unique_ptr<Window> window;

    explicit Surface(std::unique_ptr<Window> w) : window(std::move(w)) {}
    bool ShowsFrames() const override { return !window->Headless(); }
    Vector2Int DrawableSize() const override { return window->DrawableSize(); }
    void SwapBuffers() override { window->SwapBuffers(); }
};

namespace {

// Headless runs that draw without opening a window get an offscreen one.
class HeadlessSurfaceFactory final : public IRenderSurfaceFactory {
public:
    std::shared_ptr<IRenderSurface> MakeSurface() override {
        WindowSettings settings;
        settings.headless = true;
        std::unique_ptr<Window> window = Window::Create(settings);
        if (!window) return nullptr;
        struct Offscreen final : IRenderSurface {
            std::unique_ptr<Window> window;
            bool ShowsFrames() const override { return false; }
            Vector2Int DrawableSize() const override { return window->DrawableSize(); }
            void SwapBuffers() override {}
        };
        auto surface = std::make_shared<Offscreen>();
        surface->window = std::move(window);
        return surface;
    }
};

// Evaluated during static initialisation for its side effect; the value itself carries no
// information.
[[maybe_unused]] const bool g_headlessFactory = [] {
    Runtime::SetDefaultMaker<IRenderSurfaceFactory>([] { return std::make_unique<HeadlessSurfaceFactory>(); });
    return true;
}();


}  // namespace

PlatformSystem::PlatformSystem() = default;
PlatformSystem::~PlatformSystem() = default;

PlatformSystem& PlatformSystem::Current() { return Runtime::Current().System<PlatformSystem>(); }
PlatformSystem* PlatformSystem::Find() {
    return Runtime::HasCurrent() ? Runtime::Current().FindSystem<PlatformSystem>() : nullptr;
}

bool PlatformSystem::OpenWindow(const WindowSettings& settings) {
    std::unique_ptr<Window> window = Window::Create(settings);
    if (!window) return false;  // Create logged why
    // Stays valid after the move below: only the pointer changes hands, the Window object stays
    // where it is.
    const DeviceProfile& profile = window->Profile();
    _surface = std::make_shared<Surface>(std::move(window));
    Screen::SetDevice({profile.width, profile.height, profile.dpi, profile.safeArea});
    RenderSystem::Current().AttachSurface(_surface);
    return true;
}

Window* PlatformSystem::GetWindow() const { return _surface ? _surface->window.get() : nullptr; }

// Tokens only count up, so the token of a removed listener does not come to name a later one.
int PlatformSystem::AddInputListener(InputListener listener) {
    _listeners.emplace(_nextToken, std::move(listener));
    return _nextToken++;
}

void PlatformSystem::RemoveInputListener(int token) { _listeners.erase(token); }

void PlatformSystem::InjectEvent(const InputEvent& event) { _injected.push_back(event); }

void PlatformSystem::PollEvents() {
    _events.clear();
    if (Window* window = GetWindow()) {
        // The window maps pointers into the screen resolution, which the game may lower.
        const Vector2Int screen{Screen::Width(), Screen::Height()};
        // Has to happen before polling, because pointer positions are converted with the
        // resolution the window holds at that moment.
        if (window->ScreenSize() != screen) window->SetResolution(screen.x, screen.y);
        window->PollEvents(_events);
    }
    _events.insert(_events.end(), _injected.begin(), _injected.end());
    // Emptied before dispatch, so an event injected by a listener waits for the next poll and does
    // not grow the list being walked.
    _injected.clear();

    for (const InputEvent& e : _events) {
        switch (e.type) {
            case InputEventType::Pause: Application::Current().NotifyPause(true); break;
            case InputEventType::Resume: Application::Current().NotifyPause(false); break;
            case InputEventType::Quit: Application::Current().Quit(0); break;
            default: break;
        }
        // A listener may remove itself or another while being called.
        for (auto it = _listeners.begin(); it != _listeners.end();) {
            const int token = it->first;
            // A copy, so the callable outlives its map entry when the listener removes itself.
            InputListener listener = it->second;
            listener(e);
            // Searches by token because the old iterator may be gone: if listener 1 removes 2, the
            // walk goes on at 3. A listener added during the call has a higher token and gets this
            // event too.
            it = _listeners.upper_bound(token);
        }
    }
}

}  // namespace Engine
