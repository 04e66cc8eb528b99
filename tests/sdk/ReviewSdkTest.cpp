/*
 * Plays the simulated in-app review flow from request to launch to closed card, inside a real
 * runtime stepped at 1/60 s per frame. The fixture selects a temp data folder and a settings file
 * before it creates the runtime, then takes the shared SDK object. A test runs frames until a
 * request finishes, passes its result to a launch and taps the card through the UI event system.
 * Completion, error code, card visibility and the journal file then show what happened.
 */
#include "sdk/review/ReviewSdk.h"

#include "sdk/common/Journal.h"
#include "sdk/common/SimulatorSettings.h"

#include "tests/engine/core/TempFolder.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace Sdk::Review;

struct ReviewSdkTest : ::testing::Test {
    EngineTest::TempFolder folder{"tanglet-review"};
    Engine::Application app;
    Engine::Application* previous = nullptr;
    std::unique_ptr<Engine::Runtime> runtime;
    ReviewSdk* sdk = nullptr;

    void SetUp() override {
        Engine::Log::SetEcho(false);
        app.SetPersistentDataPath((folder.Path() / "data").string());
        previous = Engine::Application::SetCurrent(&app);
        // The 0.5 s delay lies between the 0.4 s and 0.6 s checks below. With autoCloseAfter at 0
        // the card stays up until a button is tapped.
        Sdk::SimulatorSettings::UseFile(folder.Write("sim.json", R"({"review": {"requestDelay": 0.5, "autoCloseAfter": 0}})"));
        runtime = std::make_unique<Engine::Runtime>();
        Engine::UI::UiSystem::Current().SetScreenSize({1080, 1920});
        sdk = &ReviewSdk::Current();
    }
    void TearDown() override {
        // The runtime goes first, so anything it journals while shutting down is still flushed.
        // The current application is restored last, before the app member is destroyed.
        runtime.reset();
        Sdk::Journal::FlushAll();
        Sdk::SimulatorSettings::UseFile({});
        Engine::Application::SetCurrent(previous);
    }
    // Adding 0.5 rounds to the nearest frame, so 0.6 s gives 36 frames even if the product falls
    // just under 36.
    void Seconds(double s) { runtime->RunFrames(static_cast<int>(s * 60 + 0.5), 1.0f / 60); }
    // Press and release happen in separate frames at the centre of the rectangle, so the UI gets
    // an update between them.
    void Tap(const Engine::Rect& r) {
        const Engine::Vector2 p{r.x + r.width / 2, r.y + r.height / 2};
        auto& events = Engine::UI::EventSystem::Current();
        events.PointerDown(p);
        runtime->Frame(1.0f / 60);
        events.PointerUp(p);
        runtime->Frame(1.0f / 60);
    }
    // Checks completion but not the error, so tests can also use it for requests that are meant to
    // fail.
    std::shared_ptr<ReviewOperation<PlayReviewInfo>> Request() {
        auto request = sdk->RequestReviewFlow();
        Seconds(0.6);
        EXPECT_TRUE(request->IsDone());
        return request;
    }
};

TEST_F(ReviewSdkTest, LaunchShowsTheCardUntilThePlayerSubmits) {
    auto request = sdk->RequestReviewFlow();
    Seconds(0.4);
    EXPECT_FALSE(request->IsDone());
    Seconds(0.2);
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), ReviewErrorCode::NoError);
    auto launch = sdk->LaunchReviewFlow(request->GetResult());
    Seconds(0.5);
    EXPECT_TRUE(sdk->CardVisible());
    EXPECT_FALSE(launch->IsDone());
    // The rectangles are dereferenced unchecked, so the card must be showing. The argument is the
    // rating itself: 4 here is journaled as rating 4.
    Tap(*sdk->StarRect(4));
    Tap(*sdk->SubmitButtonRect());
    Seconds(0.1);
    EXPECT_TRUE(launch->IsDone());
    EXPECT_EQ(launch->Error(), ReviewErrorCode::NoError);
    EXPECT_FALSE(sdk->CardVisible());

    Sdk::Journal::FlushAll();
    std::ifstream in(folder.Path() / "data" / "sdk" / "review.jsonl");
    std::vector<std::string> ops;
    Engine::Json closed;
    for (std::string line; std::getline(in, line);) {
        auto j = Engine::Json::parse(line);
        ops.push_back(j["op"]);
        if (j["op"] == "reviewCardClosed") closed = j;
    }
    EXPECT_EQ(ops, (std::vector<std::string>{"requestReviewFlow", "requestReviewFlowCompleted", "launchReviewFlow",
                                             "reviewCardShown", "reviewCardClosed", "launchReviewFlowCompleted"}));
    EXPECT_EQ(closed["rating"], 4);
    EXPECT_EQ(closed["reason"], "submit");
}

TEST_F(ReviewSdkTest, NotNowAndTheTimeoutCloseTheCardToo) {
    auto launch = sdk->LaunchReviewFlow(Request()->GetResult());
    Seconds(0.1);
    Tap(*sdk->NotNowButtonRect());
    Seconds(0.1);
    EXPECT_TRUE(launch->IsDone());

    // Changed on the live SDK, and the next launch obeys it: still open after 1.5 s, closed by 2.5
    // s.
    sdk->Settings().autoCloseAfter = 2;
    auto timed = sdk->LaunchReviewFlow(Request()->GetResult());
    Seconds(1.5);
    EXPECT_FALSE(timed->IsDone());
    Seconds(1);
    EXPECT_TRUE(timed->IsDone());
    EXPECT_FALSE(sdk->CardVisible());
}

TEST_F(ReviewSdkTest, SettingsErrorsFailTheirStepWithoutACard) {
    sdk->Settings().requestError = "PlayStoreNotFound";
    EXPECT_EQ(Request()->Error(), ReviewErrorCode::PlayStoreNotFound);
    sdk->Settings().requestError = "NoError";
    sdk->Settings().launchError = "ErrorLaunchingFlow";
    auto launch = sdk->LaunchReviewFlow(Request()->GetResult());
    // Checked before any frame runs, so a failing launch must not show the card even briefly.
    EXPECT_FALSE(sdk->CardVisible());
    Seconds(0.1);
    EXPECT_TRUE(launch->IsDone());
    EXPECT_EQ(launch->Error(), ReviewErrorCode::ErrorLaunchingFlow);

    // An unknown error name is logged with its settings path and otherwise ignored, so the card
    // opens as in a normal launch.
    sdk->Settings().launchError = "Oops";
    Engine::LogCapture log;
    sdk->LaunchReviewFlow(Request()->GetResult());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "/review/launchError"));
    EXPECT_TRUE(sdk->CardVisible());
}

TEST_F(ReviewSdkTest, ALaunchWithoutAGrantedRequestFails) {
    // A default-constructed info did not come from a finished request, and the launch reports that
    // through its error code.
    auto launch = sdk->LaunchReviewFlow(PlayReviewInfo{});
    Seconds(0.1);
    EXPECT_EQ(launch->Error(), ReviewErrorCode::ErrorLaunchingFlow);
}

}  // namespace
