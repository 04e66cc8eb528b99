/*
 * Checks the platform layer without a display: a headless window, a fake clock and injected events
 * stand in for real hardware. Expected values are worked out by hand, so most checks compare exact
 * pixels or seconds. The window tests share a fixture that opens one headless window per test;
 * they inject input, then drain the queue and compare what comes out. Window points count down
 * from the top left while screen pixels count up from the bottom left, and many of the expected y
 * values come from that flip.
 */
#include "engine/core/Log.h"
#include "engine/ui/ImGuiHost.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/ScreenMapping.h"
#include "engine/platform/Window.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

namespace Engine {
namespace {

// Find matches the name exactly, case included, and gives null for anything else. The notch
// profile's safe area starts at 80 and is 2200 high, so 120 of its 2400 pixels remain at the other
// end.
TEST(DeviceProfiles, KnownProfilesHaveTheirSizesAndSafeAreas) {
    struct Case {
        const char* name;
        int width, height;
        Rect safeArea;
    };
    const Case cases[] = {{"phone", 1080, 1920, {0, 0, 1080, 1920}},
                          {"phone-notch", 1080, 2400, {0, 80, 1080, 2200}},
                          {"tablet", 1536, 2048, {0, 0, 1536, 2048}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceProfile* p = DeviceProfiles::Find(c.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->width, c.width);
        EXPECT_EQ(p->height, c.height);
        EXPECT_EQ(p->safeArea, c.safeArea);
        EXPECT_GT(p->dpi, 100.0f);
    }
    EXPECT_EQ(DeviceProfiles::Find("Phone"), nullptr);
    EXPECT_EQ(DeviceProfiles::Names().front(), "phone");
    EXPECT_EQ(DeviceProfiles::Names().size(), DeviceProfiles::All().size());
}

// The screen is scaled evenly to fit the window and centred, then y is flipped. For a 1000x960
// window the scale is min(1000/1080, 960/1920) = 0.5, so the picture is 540 wide with bars of 230.
// Window x 100 gives (100 - 230) / 0.5 = -260: points on a bar are not clamped to the screen.
TEST(ScreenMapping, WindowPointsMapToBottomLeftScreenPixels) {
    struct Case {
        Vector2 window, windowSize, screenSize, screen;
    };
    const Case cases[] = {
        {{0, 0}, {540, 960}, {1080, 1920}, {0, 1920}},      // top-left corner
        {{540, 960}, {540, 960}, {1080, 1920}, {1080, 0}},  // bottom-right corner
        {{270, 240}, {540, 960}, {1080, 1920}, {540, 1440}},
        // A window wider than the screen's aspect: bars left and right.
        {{100, 0}, {1000, 960}, {1080, 1920}, {-260, 1920}},
        {{230, 480}, {1000, 960}, {1080, 1920}, {0, 960}},
    };
    for (const Case& c : cases) {
        const Vector2 s = ScreenMapping::WindowToScreen(c.window, c.windowSize, c.screenSize);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
    }
    EXPECT_EQ(ScreenMapping::FitRect({1080, 1920}, {1000, 960}), (Rect{230, 0, 540, 960}));
    // The height is the tighter limit: 1080 * 0.9 = 972, and the width 972 * 1080 / 1920 = 546.75
    // is cut to 546. In the next check there is room to spare, but the window is not enlarged past
    // the screen's own size.
    EXPECT_EQ(ScreenMapping::FitWindow({1080, 1920}, {1920, 1080}, 0.9f), (Vector2Int{546, 972}));
    EXPECT_EQ(ScreenMapping::FitWindow({1080, 1920}, {4000, 4000}, 0.9f), (Vector2Int{1080, 1920}));
}

// A clock that only moves when the pacer sleeps or the test says so.
struct FakeTime {
    double now = 100.0;
    std::vector<double> sleeps;
    // Both callbacks hold this object's address, so it must outlive the pacer and stay where it
    // is.
    FramePacer Pacer() {
        return FramePacer([this] { return now; }, [this](double s) { sleeps.push_back(s); now += s; });
    }
};

// The first wait returns 0 because there is no earlier frame to measure from. After 5 ms of work
// the pacer sleeps 15 ms, and the wait returns the whole 20 ms between frames. The 100 ms hitch
// moves the schedule forward; had the old deadlines been kept, the next wait would return 5 ms
// instead of 20. A rate of 0 turns sleeping off but still measures the time.
TEST(FramePacer, SleepsOutTheFrameAndDoesNotRushAfterALateOne) {
    FakeTime t;
    FramePacer pacer = t.Pacer();
    pacer.SetTargetFrameRate(50);  // 20 ms
    EXPECT_EQ(pacer.WaitForNextFrame(), 0.0);
    t.now += 0.005;  // 5 ms of work
    EXPECT_NEAR(pacer.WaitForNextFrame(), 0.020, 1e-9);
    ASSERT_EQ(t.sleeps.size(), 1u);
    EXPECT_NEAR(t.sleeps[0], 0.015, 1e-9);
    t.now += 0.100;  // a long hitch
    EXPECT_NEAR(pacer.WaitForNextFrame(), 0.100, 1e-9);
    t.now += 0.005;
    EXPECT_NEAR(pacer.WaitForNextFrame(), 0.020, 1e-9);  // a whole frame again, no catching up
    pacer.SetTargetFrameRate(0);
    t.sleeps.clear();
    t.now += 0.001;
    EXPECT_NEAR(pacer.WaitForNextFrame(), 0.001, 1e-9);
    EXPECT_TRUE(t.sleeps.empty());
}

class HeadlessWindowTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can use the window
    // without checking it. The notch profile is chosen because its safe area differs from the full
    // screen.
    void SetUp() override {
        WindowSettings settings;
        settings.headless = true;
        settings.profile = "phone-notch";
        window = Window::Create(settings);
        ASSERT_NE(window, nullptr);
    }
    std::vector<InputEvent> Drain() {
        std::vector<InputEvent> events;
        window->PollEvents(events);
        return events;
    }
    std::unique_ptr<Window> window;
};

TEST_F(HeadlessWindowTest, ShowsTheProfileAtItsOwnPixelSize) {
    EXPECT_TRUE(window->Headless());
    EXPECT_EQ(window->ScreenSize(), (Vector2Int{1080, 2400}));
    EXPECT_EQ(window->DrawableSize(), (Vector2Int{1080, 2400}));
    EXPECT_EQ(window->SafeArea(), (Rect{0, 80, 1080, 2200}));
    // Halving the resolution halves the safe area with it: 80 becomes 40 and 2200 becomes 1100.
    // The dpi below is also read at the halved size.
    window->SetResolution(540, 1200);
    EXPECT_EQ(window->SafeArea(), (Rect{0, 40, 540, 1100}));
    EXPECT_NEAR(window->ScreenDpi(), 200.0f, 1e-3f);
}

// A window point lands on the centre of its pixel: x 100 becomes 100.5, and y 400 becomes 2400 -
// 400.5 = 1999.5. The second press is dropped, so four injections leave three events.
TEST_F(HeadlessWindowTest, OnePointerArrivesInScreenPixels) {
    Drain();
    window->InjectPointer(InputEventType::PointerDown, {100, 400});
    window->InjectPointer(InputEventType::PointerDown, {120, 400});  // no second pointer
    window->InjectPointer(InputEventType::PointerMove, {200, 500});
    window->InjectPointer(InputEventType::PointerUp, {200, 500});
    std::vector<InputEvent> events = Drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputEventType::PointerDown);
    EXPECT_NEAR(events[0].position.x, 100.5f, 1e-3f);
    EXPECT_NEAR(events[0].position.y, 2400 - 400.5f, 1e-3f);
    EXPECT_EQ(events[1].type, InputEventType::PointerMove);
    EXPECT_TRUE(events[1].pressed);
    EXPECT_EQ(events[2].type, InputEventType::PointerUp);
    EXPECT_FALSE(events[2].pressed);

    // After a resolution change the same window point lands in the new pixels.
    window->SetResolution(540, 1200);
    // The window still measures 1080x2400 points, so the scale is now 0.5: 100.5 becomes 50.25 and
    // 400.5 becomes 200.25 before the flip.
    window->InjectPointer(InputEventType::PointerMove, {100, 400});
    events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].position.x, 50.25f, 1e-3f);
    EXPECT_NEAR(events[0].position.y, 1200 - 200.25f, 1e-3f);
}

// Focus loss and minimising share one paused state, so four changes yield a single Pause and a
// single Resume. The first Drain clears earlier events, which would upset the exact count.
TEST_F(HeadlessWindowTest, FocusAndMinimisingPauseOnceAndResumeOnce) {
    Drain();
    window->InjectFocus(false);
    window->InjectMinimized(true);  // already paused
    window->InjectMinimized(false);
    window->InjectFocus(true);  // already resumed
    window->InjectQuit();
    const std::vector<InputEvent> events = Drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputEventType::Pause);
    EXPECT_EQ(events[1].type, InputEventType::Resume);
    EXPECT_EQ(events[2].type, InputEventType::Quit);
}

TEST(Window, AnUnknownProfileIsRefusedNamingTheKnownOnes) {
    LogCapture log;
    // The echo setting is global, so it is put back at the end. The checks between are EXPECTs,
    // which do not return early and skip that.
    Log::SetEcho(false);
    WindowSettings settings;
    settings.headless = true;
    settings.profile = "watch";
    EXPECT_EQ(Window::Create(settings), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"watch\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "phone-notch"));
    Log::SetEcho(true);
}

TEST_F(HeadlessWindowTest, ImGuiHostDrawsImGuiWindowsAndTakesThePointerOverThem) {
    std::shared_ptr<Renderer> renderer = Renderer::Create(1080, 2400);
    ASSERT_NE(renderer, nullptr);
    ImGuiHost overlay(renderer);
    // Builds the same 400x300 window each time and offers the event only after the frame has
    // ended. The list is returned by address, so it is read before the next frame is built.
    auto frame = [&](const InputEvent* event) {
        overlay.BeginFrame({1080, 2400}, 1.0f / 60.0f);
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({400, 300});
        ImGui::Begin("Debug");
        ImGui::Text("fps %d", 60);
        ImGui::End();
        const UiDrawList& list = overlay.EndFrame();
        const bool taken = event ? overlay.HandleEvent(*event) : false;
        return std::make_pair(&list, taken);
    };
    InputEvent overWindow;
    overWindow.type = InputEventType::PointerMove;
    overWindow.position = {100, 2300};  // 100 px below the top
    auto [list, taken] = frame(&overWindow);
    ASSERT_FALSE(list->Commands().empty());
    // The window hangs from the top of the screen, in bottom-left pixels.
    float top = 0;
    for (const UiVertex& v : list->Vertices()) top = std::max(top, v.position.y);
    EXPECT_NEAR(top, 2400.0f, 1.0f);
    // ImGui works out whether it wants the mouse at the start of a frame, from the position it was
    // given before. The first call only delivers the position; the second gets the answer that
    // counts. The same holds for the point outside, where x 900 is past the window's width of 400.
    taken = frame(&overWindow).second;
    EXPECT_TRUE(taken);
    InputEvent elsewhere = overWindow;
    elsewhere.position = {900, 200};
    frame(&elsewhere);
    EXPECT_FALSE(frame(&elsewhere).second);
}

}  // namespace
}  // namespace Engine
