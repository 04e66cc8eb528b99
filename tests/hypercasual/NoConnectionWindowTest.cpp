/*
 * Checks the overlay that holds the game while the device is offline. Updates add up offline time
 * in one-second checks; once it passes the tolerance, the end-of-level wait shows the window and
 * finishes only after the connection is back and the fade is over. The tests switch reachability
 * by hand and step the window and the runtime together.
 */
#include "hypercasual/NoConnectionWindow.h"

#include "tests/hypercasual/HubFixture.h"

#include "engine/core/Component.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

using namespace HubTest;
using Brindle::HyperCasual::NoConnectionWindow;

// The game's side: the window under a canvas, updated every frame, and the
// end-of-level wait run as a frame task.
struct NoConnectionFixture : HubFixture {
    NoConnectionWindow* window = nullptr;
    bool waiting = false;

    void SetUp() override {
        HubFixture::SetUp();
        auto* canvas = new Engine::GameObject("Canvas");
        window = NoConnectionWindow::Instantiate(&canvas->GetTransform());
        ASSERT_NE(window, nullptr);
        window->ManualStart(30);
    }
    // 1/32 s updates add up exactly, so the 1 s checks fall on whole seconds.
    void Run(double seconds) {
        // 1/32 has an exact binary form, so 32 updates sum to 1 without rounding. The two frames
        // after each update let the waiting task move on.
        for (int i = 0; i < static_cast<int>(seconds * 32 + 0.5); ++i) {
            window->ManualUpdate(1.0f / 32);
            Frames(2);
        }
    }
    // The flag stays true only while the wait is suspended; if it is false right after StartTask,
    // the wait returned at once.
    Engine::Task Wait() {
        waiting = true;
        co_await window->CoTryShow();
        waiting = false;
    }
};

TEST_F(NoConnectionFixture, StartsHiddenFromTheShippedTemplate) {
    EXPECT_FALSE(window->Visible());
    EXPECT_FALSE(window->blackScreen->Enabled());
    EXPECT_FLOAT_EQ(window->toleranceSeconds, 30);
}

TEST_F(NoConnectionFixture, HoldsTheGameUntilTheConnectionIsBackAndTheOverlayHasFaded) {
    Sdk::SetInternetReachable(false);
    Run(31.5);
    // Only whole checks count: 31.5 s offline gives 31, just over the tolerance of 30.
    EXPECT_FLOAT_EQ(window->disconnection, 31);
    window->StartTask(Wait());
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(window->Visible());
    Run(3);
    EXPECT_TRUE(waiting);
    EXPECT_NEAR(window->animCurrent, 1, 1e-3);
    EXPECT_EQ(window->text->GetText(), "Can't load data\nCheck your connection");

    Sdk::SetInternetReachable(true);
    Run(0.5);  // the next check comes 0.5 s later
    // The 34.5 s run so far put the next check at 35 s. That check clears the offline time and
    // turns the fade towards 0, but the wait goes on until the fade gets there.
    EXPECT_EQ(window->animGoal, 0);
    EXPECT_EQ(window->disconnection, 0);
    EXPECT_TRUE(waiting);  // still fading
    Run(1);
    EXPECT_FALSE(window->Visible());
    EXPECT_FALSE(waiting);
}

TEST_F(NoConnectionFixture, OfflineWithinTheToleranceOrOnlineDoesNotWait) {
    Engine::LogCapture log;
    EXPECT_FALSE(window->TryShow());
    EXPECT_FALSE(log.Contains("CheckConnection"));
    Sdk::SetInternetReachable(false);
    Run(20.5);
    EXPECT_FALSE(window->TryShow());
    // 20.5 s offline counts as 20, below 30, so the wait below ends without suspending.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Information, "CheckConnection : 20 <> 30"));
    window->StartTask(Wait());
    EXPECT_FALSE(waiting);
}

TEST_F(NoConnectionFixture, ALongFrameDoesNotOvershootTheFade) {
    Sdk::SetInternetReachable(false);
    window->Show();
    // One 0.3 s step is longer than the whole fade, so the value must stop at 1, where the frame's
    // scale is 0.75.
    window->ManualUpdate(0.3f);
    EXPECT_FLOAT_EQ(window->animCurrent, 1);
    EXPECT_FLOAT_EQ(window->frameTransform->LocalScale().x, 0.75f);
}

TEST_F(NoConnectionFixture, MessageFollowsTheDeviceLanguage) {
    using L = Engine::SystemLanguage;
    const std::pair<L, const char*> cases[] = {
        {L::Chinese, "读取数据失败\n请检查您的网络连接状态"},
        {L::ChineseSimplified, "读取数据失败\n请检查您的网络连接状态"},
        {L::Japanese, "データを読み込めません\n接続を確認してください"},
        {L::ChineseTraditional, "Can't load data\nCheck your connection"},
        {L::Other, "Can't load data\nCheck your connection"},
    };
    // The window is not hidden between cases, so Show has to choose the message again on each
    // call. Traditional Chinese gets the English text, like a language without its own message.
    for (const auto& [language, message] : cases) {
        app.SetDeviceLanguage(language);
        window->Show();
        EXPECT_EQ(window->text->GetText(), message) << Engine::ToString(language);
    }
}

// Uses the plain hub fixture because the window fixture would already have loaded the shipped
// template in its set-up.
TEST_F(HubFixture, MissingTemplateFallsBackToTheBuiltInOverlay) {
    // The temporary folder holds no template, so loading fails, logs the path it tried and builds
    // the overlay in code.
    Engine::Resources::SetRoot(folder.Path());
    Engine::LogCapture log;
    auto* canvas = new Engine::GameObject("Canvas");
    NoConnectionWindow* window = NoConnectionWindow::Instantiate(&canvas->GetTransform());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, (folder.Path() / "Brindle/Prefabs/NoConnectionWindow.json").string()))
        << (log.Entries().empty() ? "" : log.Entries().back().text);
    window->ManualStart(0);
    Sdk::SetInternetReachable(false);
    // 70 steps of 1/60 s are about 1.17 s, enough for one check; with a tolerance of 0 that is
    // enough to show the window.
    for (int i = 0; i < 70; ++i) window->ManualUpdate(kStep);
    EXPECT_TRUE(window->TryShow());
}

}  // namespace
