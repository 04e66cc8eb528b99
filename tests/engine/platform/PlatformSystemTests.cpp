// The platform step: injected and window events reach listeners, the
// application hears pause, resume and quit, and the window feeds the screen.

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

class PlatformSystemTest : public ::testing::Test {
protected:
    // SetCurrent hands back the application it replaces. It is kept so that TearDown can put it
    // back and later tests do not see a pointer to this fixture's destroyed one.
    void SetUp() override { previous = Application::SetCurrent(&app); }
    void TearDown() override { Application::SetCurrent(previous); }

    Application app;
    Application* previous = nullptr;
    Runtime runtime;
};

TEST_F(PlatformSystemTest, EventsReachListenersAndTheApplicationAtFrameStepOne) {
    PlatformSystem& platform = PlatformSystem::Current();
    std::vector<InputEventType> heard;
    std::vector<bool> pauses;
    app.SubscribePause([&](bool paused) { pauses.push_back(paused); });
    const int token = platform.AddInputListener([&](const InputEvent& e) { heard.push_back(e.type); });

    // Injected events wait in a queue until the next frame. The listener and the pause subscriber
    // then hear them in the order they were injected.
    platform.InjectEvent({InputEventType::PointerDown, {10, 20}, true});
    platform.InjectEvent({InputEventType::Pause});
    EXPECT_TRUE(heard.empty()) << "nothing before the frame";
    runtime.Frame(0.02f);
    EXPECT_EQ(heard, (std::vector{InputEventType::PointerDown, InputEventType::Pause}));
    EXPECT_EQ(pauses, std::vector{true});
    EXPECT_TRUE(app.IsPaused());

    platform.InjectEvent({InputEventType::Resume});
    platform.InjectEvent({InputEventType::Quit});
    // Both events are already queued when the listener goes. What counts is who is registered at
    // delivery, not at injection, so the heard list stays at its two entries from the first frame.
    platform.RemoveInputListener(token);
    runtime.Frame(0.02f);
    EXPECT_EQ(heard.size(), 2u) << "removed listeners hear nothing";
    EXPECT_EQ(pauses, (std::vector{true, false}));
    EXPECT_TRUE(app.IsQuitRequested());
    // Four events were injected in all, but the list covers the latest frame alone: Resume and
    // Quit.
    EXPECT_EQ(platform.LastEvents().size(), 2u);
}

TEST_F(PlatformSystemTest, ListenerMayRemoveItselfWhileBeingCalled) {
    PlatformSystem& platform = PlatformSystem::Current();
    int first = 0, second = 0, token = 0;
    // The token is captured by reference because its value arrives only when AddInputListener
    // returns, after the lambda has been made. A copy would hold the initial 0 and remove the
    // wrong listener or none.
    token = platform.AddInputListener([&](const InputEvent&) {
        ++first;
        platform.RemoveInputListener(token);
    });
    platform.AddInputListener([&](const InputEvent&) { ++second; });
    platform.InjectEvent({InputEventType::KeyDown});
    platform.InjectEvent({InputEventType::KeyUp});
    runtime.Frame(0.02f);
    // The first listener hears KeyDown, removes itself and misses KeyUp in the same frame. The
    // second must still hear both, so a removal during delivery may not skip its neighbour.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(PlatformSystemTest, HeadlessWindowSetsTheScreenAndMapsPointersIntoIt) {
    WindowSettings settings;
    settings.profile = "phone-notch";
    settings.headless = true;
    PlatformSystem& platform = PlatformSystem::Current();
    ASSERT_TRUE(platform.OpenWindow(settings));
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 2400);
    // The safe area leaves 80 rows at one end and 2400 - 80 - 2200 = 120 at the other.
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 80, 1080, 2200}));
    EXPECT_EQ(RenderSystem::Current().Surface() != nullptr, true);

    // A lowered resolution reaches the window's pointer mapping.
    Screen::SetResolution(540, 1200);
    Window* window = platform.GetWindow();
    const Vector2Int size = window->WindowSize();
    // Window points count from the top left, so this is the top right corner. In bottom-left
    // pixels of the lowered resolution that is (540, 1200), and the tolerance of one pixel leaves
    // room for a half-pixel centre offset.
    window->InjectPointer(InputEventType::PointerDown, {static_cast<float>(size.x), 0});
    runtime.Frame(0.02f);
    ASSERT_EQ(platform.LastEvents().size(), 1u);
    EXPECT_NEAR(platform.LastEvents()[0].position.x, 540.0f, 1.0f);
    EXPECT_NEAR(platform.LastEvents()[0].position.y, 1200.0f, 1.0f);
}

}  // namespace
}  // namespace Engine
