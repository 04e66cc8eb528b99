/*
 * Drives the component that links the ad SDK to the attribution SDK, through start-up, play-time
 * events, level ends and paid impressions. Tests set keys and tokens first and then start the
 * wrapper, which needs one frame to run its Start. After that they advance time and count the
 * operations that the attribution SDK reports to a journal.
 */
#include "AdTestSupport.h"

#include "hypercasual/scalability/ScalabilityAdWrapper.h"
#include "hypercasual/scalability/debug/HiddenCommand.h"

#include "sdk/attribution/AttributionSdk.h"

namespace {

using namespace AdTest;
using Sdk::Attribution::AttributionSdk;

struct WrapperFixture : AdFixture {
    std::vector<std::string> tracked;  // attribution operations with their token or source
    // Filled together with tracked, so the same index in both belongs to one operation; the
    // revenue test depends on that.
    std::vector<Engine::Json> trackedFields;
    ScalabilityAdWrapper* wrapper = nullptr;

    // Tokens must be set before this call. The journal is hooked up before the component exists,
    // so operations sent during Start are recorded too, and the interval is set before the frame
    // that runs Start.
    void StartWrapper() {
        AttributionSdk::Current().SetJournal([this](std::string_view op, Engine::Json f) {
            tracked.emplace_back(op);
            trackedFields.push_back(std::move(f));
        });
        wrapper = &services->AddComponent<ScalabilityAdWrapper>();
        wrapper->engagementEventInterval = 30;
        runtime().Frame(kStep);  // Start
    }
    int Count(const std::string& op) const { return static_cast<int>(std::count(tracked.begin(), tracked.end(), op)); }
};

TEST_F(WrapperFixture, StartInitializesTheSdkWithTheKeyAndStartsAttributionInProduction) {
    TestKeys::sessionStartToken = "sess01";
    StartWrapper();
    EXPECT_FALSE(wrapper->MaxSdkInitComplete());
    EXPECT_TRUE(AttributionSdk::Current().Started());
    EXPECT_EQ(AttributionSdk::Current().GetEnvironment(), Sdk::Attribution::Environment::Production);
    // The only token set is the one for session start, so this single event is it. The
    // tracking-status check, by contrast, is counted once the ad SDK is initialized.
    EXPECT_EQ(Count("trackEvent"), 1);
    ASSERT_TRUE(RunUntil([&] { return sdk->IsInitialized(); }, 1));
    EXPECT_TRUE(wrapper->MaxSdkInitComplete());
    EXPECT_EQ(Count("checkForNewAttStatus"), 1);
}

TEST_F(WrapperFixture, WithoutAnSdkKeyInitializationIsSkippedWithAnError) {
    TestKeys::sdkKey.clear();
    StartWrapper();
    // Completion is reported although the SDK never comes up, as the three further seconds
    // confirm.
    EXPECT_TRUE(wrapper->MaxSdkInitComplete());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "No MaxSDK Key. Iniialization Skipped."));
    Run(3);
    EXPECT_FALSE(sdk->IsInitialized());
}

TEST_F(WrapperFixture, EngagementEventsFollowPlayTimeOnePerIntervalAndOnlyWithAToken) {
    StartWrapper();
    Run(45);
    EXPECT_EQ(Count("trackEvent"), 0);  // no token, but the time still counts
    EXPECT_NEAR(wrapper->EngagementTime(), 45, 0.05);

    Restart([] { TestKeys::engagementToken = "eng001"; });
    StartWrapper();
    Run(45);
    EXPECT_EQ(Count("trackEvent"), 1);
    // Sending an event takes one interval off the time: 45 - 30 leaves 15. Another 15.1 s brings
    // it just past 30 and sends the second event. Without a token nothing was taken off, hence the
    // 45 above.
    EXPECT_NEAR(wrapper->EngagementTime(), 15, 0.05);
    Run(15.1f);
    EXPECT_EQ(Count("trackEvent"), 2);
}

TEST_F(WrapperFixture, ALoopedLevelEndSendsOnlyTheTokensThatExist) {
    TestKeys::levelLoopToken = "loop01";
    StartWrapper();
    // Only the loop token is set, so a plain level end has nothing to send and a looped one sends
    // a single event.
    wrapper->OnLevelEnd(false);
    EXPECT_EQ(Count("trackEvent"), 0);
    wrapper->OnLevelEnd(true);
    EXPECT_EQ(Count("trackEvent"), 1);
    EXPECT_TRUE(log.Contains("Adjust: LevelLoop event sent."));
}

TEST_F(WrapperFixture, EveryPaidImpressionGoesToAttributionBannersIncluded) {
    // An unusual amount, set before anything is shown, so the banner's record can be recognized
    // among the revenues.
    sdk->Settings().bannerRevenue = 0.0004;
    StartWrapper();
    Start();
    ShowAndClose();
    ASSERT_TRUE(RunUntil([&] { return sdk->BannerVisible(); }, 2));
    Run(1);
    std::vector<Engine::Json> revenues;
    for (size_t i = 0; i < tracked.size(); ++i)
        if (tracked[i] == "trackAdRevenue") revenues.push_back(trackedFields[i]);
    ASSERT_EQ(revenues.size(), 2u);
    for (const Engine::Json& r : revenues) {
        EXPECT_EQ(r["source"], "applovin_max_sdk");
        EXPECT_EQ(r["currency"], "USD");
        EXPECT_FALSE(r["network"].get<std::string>().empty());
    }
    // The two records may come in either order, so the banner's amount is looked for in both.
    const bool banner = revenues[0]["revenue"] == 0.0004 || revenues[1]["revenue"] == 0.0004;
    EXPECT_TRUE(banner);
}

TEST_F(WrapperFixture, TheHiddenCodeOpensTheMediationDebuggerOnlyOnceTheSdkIsUp) {
    auto& command = services->AddComponent<HiddenCommand>();
    // StartWrapper is not used here because hiddenCommand has to be assigned between adding the
    // component and the frame that runs Start, after which onMatch is set.
    wrapper = &services->AddComponent<ScalabilityAdWrapper>();
    wrapper->hiddenCommand = &command;
    runtime().Frame(kStep);
    ASSERT_TRUE(command.onMatch);
    command.onMatch();
    EXPECT_FALSE(sdk->DebuggerVisible());
    ASSERT_TRUE(RunUntil([&] { return sdk->IsInitialized(); }, 1));
    command.onMatch();
    EXPECT_TRUE(sdk->DebuggerVisible());
}

}  // namespace
