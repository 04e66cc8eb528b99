/*
 * Drives levels, interstitials and a restart through the hub and checks the reported times, the
 * resolution scaler's log, the store review and the saved ad counters. Time comes from the
 * fixture's clock, which moves with the frames, so expected values follow from frame counts.
 * Results are read from three places: the log, the analytics events and the stored record.
 */
#include "tests/hypercasual/HubFixture.h"

#include "sdk/review/ReviewSdk.h"

namespace {

using namespace HubTest;

struct LevelPacingTest : HubFixture {
    // Runs a frame task of the hub to its end.
    void RunToEnd(Engine::Task task) {
        bool done = false;
        // The task and the flag go in as parameters, not captures: a coroutine keeps its
        // parameters in its own frame, while captures would die with this temporary lambda.
        hub->StartTask([](Engine::Task t, bool& flag) -> Engine::Task {
            co_await std::move(t);
            flag = true;
        }(std::move(task), done));
        // The limit of 600 frames is 10 s of simulated time, so a task that never ends fails the
        // test instead of hanging it.
        for (int i = 0; i < 600 && !done; ++i) Frames(1);
        ASSERT_TRUE(done);
    }
};

TEST_F(LevelPacingTest, LevelEndReportsTimeAndFrameTimeAndFeedsTheScaler) {
    StartHub();
    hub->OnLevelStart(true);
    const auto* start = LastEvent("level_start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(ParameterNames(*start), std::vector<std::string>{"total_play_time"});

    // 749 frames and one more make 750, the divisor of the average. At 16667 microseconds each
    // they would add up to 12.50025 s, so the clock is set by hand to get exactly 12.5 s.
    Frames(749);
    localNow = hub->levelStartTime + std::chrono::milliseconds(12500);
    Frames(1);  // the clock moves with each frame; set it for the frame of the end
    localNow = hub->levelStartTime + std::chrono::milliseconds(12500);
    Engine::LogCapture log;
    hub->OnLevelEnd(true, 0);
    // The log gives the average in milliseconds and the event in seconds: 12.5 / 750 = 0.01667 s,
    // or 16.67 ms, which the scaler sees as 60 frames per second.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Information, "LevelEnd: t=12.500 avgFrameTime=16.67"));
    EXPECT_TRUE(log.Contains("TryChangeReso: 60.00 "));
    const auto* end = LastEvent("level_end");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(ParameterNames(*end), (std::vector<std::string>{"level_time", "avg_frame_time", "total_play_time", "total_Income"}));
    EXPECT_DOUBLE_EQ(ValueOf<double>(*end, "level_time"), 12.5);
    EXPECT_DOUBLE_EQ(ValueOf<double>(*end, "avg_frame_time"), 12.5 / 750);
    EXPECT_EQ(ValueOf<int64_t>(*end, "total_Income"), 0);
}

TEST_F(LevelPacingTest, UnreportedEndsAndFailsStillAdaptTheResolution) {
    StartHub();
    // Taken before the level starts, so an event from the unreported start would show up as well.
    const uint64_t before = Sdk::Analytics::AnalyticsSdk::Current().EventCount();
    hub->OnLevelStart(false);
    Frames(60);
    Engine::LogCapture log;
    hub->OnLevelEnd(false, 0);
    hub->OnLevelFail(false);
    EXPECT_EQ(Sdk::Analytics::AnalyticsSdk::Current().EventCount(), before);
    EXPECT_TRUE(log.Contains("LevelEnd: t=1.000 avgFrameTime=16.67"));
    EXPECT_TRUE(log.Contains("LevelFail: t="));
    EXPECT_TRUE(log.Contains("TryChangeReso: "));

    // A reported fail carries the same times as a level end but no total_Income.
    hub->OnLevelFail(true);
    const auto* fail = LastEvent("br_level_fail");
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(ParameterNames(*fail), (std::vector<std::string>{"level_time", "avg_frame_time", "total_play_time"}));
}

TEST_F(LevelPacingTest, SuspensionInsideALevelDoesNotCount) {
    StartHub();
    hub->OnLevelStart(true);
    Frames(300);  // 5 s
    app.NotifyPause(true);
    localNow += std::chrono::seconds(60);
    app.NotifyPause(false);
    Frames(300);
    hub->OnLevelEnd(true, 0);
    // 600 frames give about 10 s; counting the 60 s between the two pause notices would give about
    // 70.
    EXPECT_NEAR(ValueOf<double>(*LastEvent("level_end"), "level_time"), 10.0, 0.01);
}

TEST_F(LevelPacingTest, ReviewReplacesOneInterstitialOncePerRecord) {
    // The stored play time sits exactly on the 2400 s limit, which counts as reached. The record
    // is saved before the restart so that the new hub starts from it.
    StoreRecord(R"({"totalPlayTime": 2400, "testGroupAssigned": true, "urpDpi": 250, "msaa": 1})");
    StartRuntime();
    StartHub();
    Engine::LogCapture log;
    RunToEnd(hub->CoShowInterstitial());
    // The hub counted the frames of its start-up on top of the stored 2400 s.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Information, "StoreReview: 2400.1"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Information, " >= 2400"));
    EXPECT_TRUE(log.Contains("CoAndroidReview end : NoError"));
    EXPECT_NE(LastEvent("br_store_review"), nullptr);
    EXPECT_TRUE(hub->saveData->reviewRequested);
    EXPECT_EQ(Sdk::Review::ReviewSdk::Current().LaunchCount(), 1);
    EXPECT_TRUE(Engine::Json::parse(StoredRecord())["reviewRequested"].get<bool>());

    RunToEnd(hub->CoShowInterstitial());  // no ad service: nothing shown, no second review
    EXPECT_EQ(Sdk::Review::ReviewSdk::Current().LaunchCount(), 1);
    EXPECT_FALSE(hub->LastAdShown());

    StartRuntime();  // a restart keeps the request
    hub->ManualStart({});
    RunToEnd(hub->CoShowInterstitial());
    // The launch count starts again from 0 with the new runtime, so 0 here means that the saved
    // flag held back a second review.
    EXPECT_EQ(Sdk::Review::ReviewSdk::Current().LaunchCount(), 0);
}

TEST_F(LevelPacingTest, ReviewErrorsAreLoggedAndTheRequestStillCounts) {
    StoreRecord(R"({"totalPlayTime": 3000, "testGroupAssigned": true})");
    StartRuntime();
    StartHub();
    Sdk::Review::ReviewSdk::Current().Settings().requestError = "PlayStoreNotFound";
    Engine::LogCapture log;
    RunToEnd(hub->CoShowInterstitial());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "RequestReviewFlow Error: PlayStoreNotFound"));
    // A failed request ends the flow before the launch step, yet the record is still marked as
    // requested.
    EXPECT_FALSE(log.Contains("LauncheReviewFlow"));
    EXPECT_TRUE(hub->saveData->reviewRequested);

    // Clearing the flag by hand lets the same hub ask again, this time failing at the launch.
    hub->saveData->reviewRequested = false;
    Sdk::Review::ReviewSdk::Current().Settings().requestError = "NoError";
    Sdk::Review::ReviewSdk::Current().Settings().launchError = "ErrorLaunchingFlow";
    RunToEnd(hub->CoShowInterstitial());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "LaunchReviewFlow Error: ErrorLaunchingFlow"));
    EXPECT_TRUE(log.Contains("CoAndroidReview end : ErrorLaunchingFlow"));
}

TEST_F(LevelPacingTest, AdCountersCountAttemptsAndAreSaved) {
    hub->ManualStart({});
    // No ad was shown before these calls: the end call itself raises the counter and stores the
    // record.
    hub->OnInterstitialAdEnd();
    hub->OnInterstitialAdEnd();
    hub->OnRewardedAdEnd();
    const auto stored = Engine::Json::parse(StoredRecord());
    EXPECT_EQ(stored["interstitialCount"], 2);
    EXPECT_EQ(stored["rewardedCount"], 1);
    EXPECT_EQ(stored["bannerCount"], 0);
}

}  // namespace
