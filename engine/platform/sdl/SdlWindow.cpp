// The window on SDL2: video, GL ES context and the event queue.

#include "engine/core/Log.h"
#include "engine/platform/ScreenMapping.h"
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

namespace Engine {

namespace {

// Arrows and function keys are mapped by name or offset, so F3 becomes Key::F1 + 2. Keycodes 1 to
// 127 pass through unchanged, since SDL gives ASCII keys their character value: the A key arrives
// as 97, lower case whatever Shift does. The rest become Key::Unknown.
int32_t TranslateKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) return Key::F1 + (key - SDLK_F1);
    if (key > 0 && key < 128) return static_cast<int32_t>(key);
    return Key::Unknown;
}

// Two-stage construction: the constructor touches nothing in SDL and Open may stop at any step,
// leaving the destructor to release whatever was made by then. Real and injected input both go
// through SDL's queue and Translate, so the pointer and pause state kept here follows the events
// in the order they are polled.
class SdlWindow final : public Window {
public:
    // Released in the reverse order of creation: the context needs its window, and the window
    // needs the video subsystem.
    ~SdlWindow() override {
        if (_context) SDL_GL_DeleteContext(_context);
        if (_window) SDL_DestroyWindow(_window);
        if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(const WindowSettings& settings, const DeviceProfile& profile) {
        _profile = profile;
        _screenSize = {profile.width, profile.height};
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        // Either the settings or the environment can ask for headless; a false setting does not
        // override the environment's "offscreen".
        _headless = settings.headless || (driver && std::strcmp(driver, "offscreen") == 0);
        // Hints come before SDL_InitSubSystem because the video driver is chosen there; set later,
        // this one would have no effect on the run.
        if (_headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // a finger acts as the one pointer
        // The opposite direction stays off, so a mouse does not also produce touch events.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error("Window: cannot start SDL video ({}): {}", _headless ? "offscreen" : "desktop", SDL_GetError());
            return false;
        }
        // Set only after a successful start, so that the destructor's SDL_QuitSubSystem balances
        // exactly one init.
        _videoStarted = true;

        // Stays at the full screen size when headless, or when the desktop's size cannot be read.
        // Only the window shrinks to fit the desktop; `_screenSize` keeps the profile's pixels.
        Vector2Int size = _screenSize;
        if (!_headless) {
            SDL_DisplayMode desktop;
            if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
                size = ScreenMapping::FitWindow(_screenSize, {desktop.w, desktop.h}, settings.desktopFraction);
        }
        // The GL attributes must be in place before SDL_CreateWindow, which picks the pixel format
        // from them, and before the context is created.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own targets
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (_headless) flags |= SDL_WINDOW_HIDDEN;
#if defined(__EMSCRIPTEN__)
        // In a page the canvas takes the size the page's style gives it, at
        // the device pixel ratio; SDL follows it when the window is resizable.
        flags |= SDL_WINDOW_RESIZABLE;
#endif
        _window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                                   size.y, flags);
        if (!_window) {
            Log::Error("Window: cannot create a {}x{} window: {}", size.x, size.y, SDL_GetError());
            return false;
        }
        _context = SDL_GL_CreateContext(_window);
        if (!_context) {
            Log::Error("Window: no OpenGL ES 3.0 context: {}", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(_window, _context);
        SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
        _windowId = SDL_GetWindowID(_window);
        Log::Info("Window: \"{}\" {}x{} as {} ({}x{} window, {})", profile.name, _screenSize.x, _screenSize.y,
                  _headless ? "headless" : "windowed", size.x, size.y, SDL_GetCurrentVideoDriver());
        return true;
    }

    const DeviceProfile& Profile() const override { return _profile; }
    bool Headless() const override { return _headless; }
    Vector2Int ScreenSize() const override { return _screenSize; }
    // A size with a zero or negative side is ignored and the old one stays. `_profile` is left
    // alone, as ScreenDpi and SafeArea scale from its original size.
    void SetResolution(int width, int height) override {
        if (width > 0 && height > 0) _screenSize = {width, height};
    }
    // Density follows the width, so that a length in inches covers the same share of the screen at
    // any resolution: a 1000-pixel-wide profile at 400 dpi reports 200 dpi once the resolution is
    // 500 wide.
    float ScreenDpi() const override {
        return _profile.dpi * static_cast<float>(_screenSize.x) / static_cast<float>(_profile.width);
    }
    // Each axis scales by itself, since SetResolution may change the aspect. With the width halved
    // and the height kept, x and width halve while y and height stay.
    Rect SafeArea() const override {
        const float sx = static_cast<float>(_screenSize.x) / static_cast<float>(_profile.width);
        const float sy = static_cast<float>(_screenSize.y) / static_cast<float>(_profile.height);
        const Rect& s = _profile.safeArea;
        return {s.x * sx, s.y * sy, s.width * sx, s.height * sy};
    }
    Vector2Int DrawableSize() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(_window, &w, &h);
        return {w, h};
    }
    Vector2Int WindowSize() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(_window, &w, &h);
        return {w, h};
    }

    void PollEvents(std::vector<InputEvent>& events) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Translate(e, events);
    }

    void SwapBuffers() override { SDL_GL_SwapWindow(_window); }
    void MakeCurrent() override {
        if (_context) SDL_GL_MakeCurrent(_window, _context);
    }

    // Only queues the event; it takes effect at the next PollEvents. Fractions are cut off, so
    // 10.7 becomes 10, as SDL's mouse events carry whole units. Types other than the three pointer
    // ones are dropped.
    void InjectPointer(InputEventType type, Vector2 p) override {
        SDL_Event e{};
        if (type == InputEventType::PointerMove) {
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = _windowId;
            e.motion.x = static_cast<Sint32>(p.x);
            e.motion.y = static_cast<Sint32>(p.y);
            // `_pointerDown` changes only when events are polled, so a move queued right behind a
            // press still carries 0 here. Translate does not read this field; it uses
            // `_pointerDown` as it stands when the move is polled.
            e.motion.state = _pointerDown ? SDL_BUTTON_LMASK : 0;
        } else if (type == InputEventType::PointerDown || type == InputEventType::PointerUp) {
            e.type = type == InputEventType::PointerDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = _windowId;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == InputEventType::PointerDown ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<Sint32>(p.x);
            e.button.y = static_cast<Sint32>(p.y);
        } else {
            return;
        }
        SDL_PushEvent(&e);
    }
    void InjectFocus(bool focused) override {
        PushWindowEvent(focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
    }
    void InjectMinimized(bool minimized) override {
        PushWindowEvent(minimized ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED);
    }
    void InjectQuit() override {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }

private:
    void PushWindowEvent(Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = _windowId;
        e.window.event = which;
        SDL_PushEvent(&e);
    }

    // The half unit aims at the middle of the window unit instead of its corner. In a window at
    // half the screen's size, without bars, row 0 lies 0.5 units from the top, which is 1 screen
    // pixel: y = 199 on a screen 200 high.
    Vector2 ToScreen(int x, int y) const {
        const Vector2Int window = WindowSize();
        return ScreenMapping::WindowToScreen({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f},
                                             {static_cast<float>(window.x), static_cast<float>(window.y)},
                                             {static_cast<float>(_screenSize.x), static_cast<float>(_screenSize.y)});
    }

    // Sends an event only when the state changes. Minimizing can bring focus lost, minimized and
    // hidden in a row, and the game should see a single Pause.
    void SetPaused(bool paused, std::vector<InputEvent>& events) {
        if (paused == _paused) return;
        _paused = paused;
        InputEvent ev;
        ev.type = paused ? InputEventType::Pause : InputEventType::Resume;
        events.push_back(ev);
    }

    // Appends at most one InputEvent for each SDL event; those the game has no use for add
    // nothing.
    void Translate(const SDL_Event& e, std::vector<InputEvent>& events) {
        InputEvent ev;
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.button != SDL_BUTTON_LEFT) return;
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                // Also drops a release without a press, so PointerDown and PointerUp strictly
                // alternate.
                if (down == _pointerDown) return;  // a second press while held is not a new pointer
                _pointerDown = down;
                ev.type = down ? InputEventType::PointerDown : InputEventType::PointerUp;
                ev.position = ToScreen(e.button.x, e.button.y);
                ev.pressed = down;
                events.push_back(ev);
                return;
            }
            case SDL_MOUSEMOTION:
                ev.type = InputEventType::PointerMove;
                ev.position = ToScreen(e.motion.x, e.motion.y);
                // Taken from the tracked state, which lets a receiver tell a drag from a hover.
                ev.pressed = _pointerDown;
                events.push_back(ev);
                return;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat is dropped, so a held key gives one KeyDown until it is released.
                if (e.key.repeat) return;
                ev.type = e.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp;
                ev.key = TranslateKey(e.key.keysym.sym);
                events.push_back(ev);
                return;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: SetPaused(true, events); return;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN: SetPaused(false, events); return;
                    default: return;
                }
            case SDL_QUIT:
                // Quitting is only reported; the window stays open until its owner destroys it.
                ev.type = InputEventType::Quit;
                events.push_back(ev);
                return;
            default: return;
        }
    }

    DeviceProfile _profile;
    Vector2Int _screenSize{0, 0};
    bool _headless = false;
    bool _videoStarted = false;
    bool _pointerDown = false;
    bool _paused = false;
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    Uint32 _windowId = 0;
};

}  // namespace

// The profile is looked up before SDL is touched, so an unknown name fails without side effects.
// Open copies the profile into the window, which does not keep the pointer.
std::unique_ptr<Window> Window::Create(const WindowSettings& settings) {
    const DeviceProfile* profile = DeviceProfiles::Find(settings.profile);
    if (!profile) {
        std::string known;
        // The separator goes in front of every name but the first, giving "a, b, c" for the log.
        for (const std::string& n : DeviceProfiles::Names()) known += (known.empty() ? "" : ", ") + n;
        Log::Error("Window: unknown device profile \"{}\" (known: {})", settings.profile, known);
        return nullptr;
    }
    auto window = std::make_unique<SdlWindow>();
    // On failure the half-opened window is destroyed on return, which releases the SDL parts it
    // had made; Open has already logged the reason.
    if (!window->Open(settings, *profile)) return nullptr;
    return window;
}

}  // namespace Engine
