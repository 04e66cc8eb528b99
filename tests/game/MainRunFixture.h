#pragma once
// The real scene "Main" as the program runs it: the content under assets/,
// the service framework with the SDK stand-ins, a headless window of a
// device profile at the fixed 1/60 s frame, and input that goes in where
// the platform's goes in (pointer and key events injected for the next
// frame). Each case starts from a fresh data folder (a first launch).

#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/platform/UiBridge.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "game/Main.h"
#include "game/PlayData.h"
#include "hypercasual/SystemService.h"
#include "sdk/common/Reachability.h"
#include "sdk/common/SdkUi.h"
#include "tests/engine/core/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Tanglet::Testing {

class MainRun : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    EngineTest::TempFolder dataFolder{"tanglet-main"};
    std::unique_ptr<Engine::Application> app;
    std::unique_ptr<Engine::Runtime> runtime;
    std::unique_ptr<Engine::UI::UiBridge> bridge;
    Engine::Scene* scene = nullptr;
    GameManager* gm = nullptr;
    Main* entry = nullptr;
    Brindle::HyperCasual::SystemService* hub = nullptr;

    void SetUp() override { Engine::Log::SetEcho(false); }
    void TearDown() override {
        Close();
        Engine::Log::SetEcho(true);
    }

    // Starts the game on a device profile; `before` runs once the stand-ins
    // exist, before the scene starts (their settings, reachability).
    void Open(const std::string& device = "phone", const std::function<void()>& before = {}) {
        app = std::make_unique<Engine::Application>();
        Engine::Application::SetCurrent(app.get());
        app->SetPersistentDataPath(dataFolder.Path().string());
        PlayData::ResetFilePath();
        Engine::PreferenceStore::Open(app->PersistentDataPath());
        Sdk::SetInternetReachable(true);
        // The mix runs on OpenAL Soft's null output, as headless programs do.
        if (Engine::AudioSystem::Configured().kind == Engine::AudioOutput::Kind::System)
            Engine::AudioSystem::Configure({Engine::AudioOutput::Kind::Null, {}});
        Engine::Runtime::Options options;
        options.assetsRoot = TANGLET_TEST_ASSETS_DIR;
        runtime = std::make_unique<Engine::Runtime>(options);
        const Engine::DeviceProfile* profile = Engine::DeviceProfiles::Find(device);
        ASSERT_NE(profile, nullptr) << device;
        Engine::Time::SetTargetFrameRate(60);
        Engine::Screen::SetDevice({profile->width, profile->height, profile->dpi, profile->safeArea});
        bridge = std::make_unique<Engine::UI::UiBridge>();
        Engine::WindowSettings window;
        window.profile = profile->name;
        window.headless = true;
        ASSERT_TRUE(Engine::PlatformSystem::Current().OpenWindow(window));
        Engine::RenderSystem::Current().SetDrawingFrames(false);
        if (before) before();
        scene = Engine::SceneManager::LoadScene("Main");
        ASSERT_NE(scene, nullptr);
        Engine::SceneManager::SetActiveScene(scene);
        gm = GameManager::FindIn(*scene);
        ASSERT_NE(gm, nullptr);
        for (Engine::GameObject* root : scene->GetRootGameObjects()) {
            if (!entry) entry = root->GetComponentInChildren<Main>(true);
            if (!hub) hub = root->GetComponentInChildren<Brindle::HyperCasual::SystemService>(true);
        }
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(hub, nullptr);
        Frame();  // Main starts: the first level is on stage
    }

    void Close() {
        scene = nullptr;
        gm = nullptr;
        entry = nullptr;
        hub = nullptr;
        bridge.reset();
        runtime.reset();
        if (app) {
            Engine::PreferenceStore::Close();
            PlayData::ResetFilePath();
            Engine::Application::SetCurrent(nullptr);
            app.reset();
        }
    }

    // One frame, and the interface laid out at the screen's resolution as a
    // drawn frame lays it out (frames are not drawn here).
    void Frame() {
        runtime->Frame(kFrame);
        if (auto* ui = Engine::UI::UiSystem::Find()) {
            ui->SetScreenSize({static_cast<float>(Engine::Screen::Width()), static_cast<float>(Engine::Screen::Height())});
            ui->Rebuild();
        }
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
    bool RunUntil(const std::function<bool()>& condition, float maxSeconds) {
        for (int i = static_cast<int>(maxSeconds / kFrame) + 1; i > 0; --i) {
            if (condition()) return true;
            Frame();
        }
        return condition();
    }

    void Inject(Engine::InputEventType type, Engine::Vector2 at, bool pressed, int32_t key = Engine::Key::Unknown) {
        Engine::InputEvent e;
        e.type = type;
        e.position = at;
        e.pressed = pressed;
        e.key = key;
        Engine::PlatformSystem::Current().InjectEvent(e);
    }
    // A tap as the mouse makes it: move there, press, release, a frame each.
    void Tap(Engine::Vector2 at) {
        Inject(Engine::InputEventType::PointerMove, at, false);
        Frames(1);
        Inject(Engine::InputEventType::PointerDown, at, true);
        Frames(1);
        Inject(Engine::InputEventType::PointerUp, at, false);
        Frames(1);
    }
    void TapCentre(Engine::UI::RectTransform& rect) {
        const Engine::Rect r = Sdk::Ui::ScreenRect(rect);
        Tap({r.x + r.width / 2, r.y + r.height / 2});
    }
    // A tap in the centre of one cell of the 3 x 3 keypad (1 bottom left, 9 top right).
    void TapCell(int digit) {
        const float w = static_cast<float>(Engine::Screen::Width()), h = static_cast<float>(Engine::Screen::Height());
        const int column = (digit - 1) % 3, row = (digit - 1) / 3;
        Tap({w * (column + 0.5f) / 3, h * (row + 0.5f) / 3});
    }
    void TapCode(const std::string& code) {
        for (char c : code) TapCell(c - '0');
    }
    void PressKey(int32_t key) {
        Inject(Engine::InputEventType::KeyDown, {0, 0}, false, key);
        Frames(1);
        Inject(Engine::InputEventType::KeyUp, {0, 0}, false, key);
        Frames(1);
    }

    // What a press at the point would reach: the topmost raycast target's
    // object under every canvas that takes presses.
    Engine::GameObject* UiHit(Engine::Vector2 at) {
        return Engine::UI::EventSystem::Current().Raycast(at).gameObject.Get();
    }
};

inline bool Overlaps(const Engine::Rect& a, const Engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
inline bool Inside(const Engine::Rect& inner, const Engine::Rect& outer, float slack = 0.5f) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

}  // namespace Tanglet::Testing
