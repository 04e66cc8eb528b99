/*
 * Builds a run up in Open, steps it in Frame and takes it down in Close. A token and two flags
 * record which steps were taken, so Close works after a full, a partial or no Open, and a second
 * Close finds nothing left to undo. Frame asks Ended both before and after its work, and Pace is
 * kept apart from it so that a host with its own timing can leave the sleeping out.
 */
#include "engine/platform/RunLoop.h"

#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/platform/UiBridge.h"

namespace Engine {

RunLoop::RunLoop(Settings settings) : _settings(std::move(settings)) {
    if (!_settings.display.profile) _settings.display.profile = DeviceProfiles::Find("phone");
}

RunLoop::~RunLoop() { Close(); }

void RunLoop::Close() {
    if (_escapeToken)
        if (auto* platform = PlatformSystem::Find()) platform->RemoveInputListener(_escapeToken);
    _escapeToken = 0;
    // The bridge talks to the runtime's systems; the runtime's objects may
    // still save preferences while they go.
    _uiBridge.reset();
    _runtime.reset();
    if (_preferencesOpened) PreferenceStore::Close();
    _preferencesOpened = false;
    // Put back before `_app` is destroyed, so the current application is never left pointing at a
    // dead object.
    if (_appInstalled) Application::SetCurrent(_previousApp);
    _appInstalled = false;
    _app.reset();
}

bool RunLoop::Open() {
    Close();
    _app = std::make_unique<Application>(_settings.application);
    _previousApp = Application::SetCurrent(_app.get());
    _appInstalled = true;
    if (!_settings.dataDir.empty()) _app->SetPersistentDataPath(_settings.dataDir);
    if (_settings.openPreferences) {
        PreferenceStore::Open(_app->PersistentDataPath());
        _preferencesOpened = true;
    }
    if (_settings.configure) _settings.configure();

    _runtime = std::make_unique<Runtime>(_settings.runtime);
    if (_settings.prepare) _settings.prepare();
    Time::SetTargetFrameRate(_settings.frameRate);
    _uiBridge = std::make_unique<UI::UiBridge>();
    // Escape closes every program's run, as the window's close button does.
    _escapeToken = PlatformSystem::Current().AddInputListener([app = _app.get()](const InputEvent& e) {
        if (e.type == InputEventType::KeyDown && e.key == Key::Escape) app->Quit(0);
    });
    return ProgramStartup::SetUpScreen(_settings.display, _settings.program, true, _settings.title);
}

bool RunLoop::Ended() {
    // Checked first because `_app` is null too before Open; a Frame call then just returns false.
    if (!_runtime) return true;
    if (_app->IsQuitRequested()) return true;
    return keepGoing && !keepGoing();
}

bool RunLoop::Frame() {
    if (Ended()) return false;
    const auto now = std::chrono::steady_clock::now();
    float delta = _settings.fixedDelta;
    if (delta <= 0.0f) {
        const int rate = Time::TargetFrameRate();
        // The first frame has no predecessor to measure from, so it takes one nominal frame: 1/30
        // s at a target rate of 30, and 1/60 s when the rate is 0 or negative.
        delta = _lastFrame ? std::chrono::duration<float>(now - *_lastFrame).count() : 1.0f / (rate > 0 ? rate : 60);
    }
    _lastFrame = now;
    if (_settings.paced && !_pacerStarted) {
        _pacerStarted = true;
        _pacer.SetTargetFrameRate(Time::TargetFrameRate());
        _pacer.WaitForNextFrame();  // starts the count at the first frame
    }
    if (beforeFrame) beforeFrame();
    _runtime->Frame(delta);
    ++_frames;
    if (afterFrame) afterFrame();
    return !Ended();
}

void RunLoop::Pace() {
    if (!_settings.paced) return;
    // The game may change its frame rate at any time.
    _pacer.SetTargetFrameRate(Time::TargetFrameRate());
    _pacer.WaitForNextFrame();
}

}  // namespace Engine
