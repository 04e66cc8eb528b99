/*
 * Runs the ad service against a simulated SDK, from the start-up task through loading and showing
 * to the analytics events. Each ad slot is described by one timer: a positive value counts down to
 * the next load, zero means that a load is running, and SlotState turns the value into a name. The
 * SDK's calls and callbacks go to a journal, the service's messages to the log, and tests compare
 * the two to tell what was asked from what was reported. Simulated time passes only in Run,
 * RunFrames, RunUntil and Frame.
 */
#include "AdTestSupport.h"

#include <cmath>

namespace {

using namespace AdTest;

// ---- start-up --------------------------------------------------------------

struct CountryCase {
    const char* code;
    bool china;
};

class AdServiceCountryTest : public AdFixture, public ::testing::WithParamInterface<CountryCase> {};

// The code only has to contain a known text, so "CNX" counts. Neither "CHN" nor "CHINA" contains
// "CN", so that text alone would not be enough.
TEST_P(AdServiceCountryTest, TheCountryCodeIsUpperCasedAndSearchedForChina) {
    sdk->Settings().countryCode = GetParam().code;
    Start();
    EXPECT_EQ(ads->IsInChina(), GetParam().china);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Information, "isInChina=" + std::string(GetParam().china ? "True" : "False")));
}

INSTANTIATE_TEST_SUITE_P(Codes, AdServiceCountryTest,
                         ::testing::Values(CountryCase{"cn", true}, CountryCase{"CNX", true}, CountryCase{"chn", true},
                                           CountryCase{"China", true}, CountryCase{"us", false}, CountryCase{"", false}));

struct ConsentCase {
    bool consented;
    int32_t dialogState;
    bool needDialog;
    const char* logLine;  // nullptr: no consent line at all
};

class AdServiceConsentTest : public AdFixture, public ::testing::WithParamInterface<ConsentCase> {};

// The dialog needs both a missing consent and the state Applies; Unknown is treated like
// DoesNotApply. With consent given, no state line is expected in the log at all.
TEST_P(AdServiceConsentTest, TheDialogIsNeededOnlyWithoutConsentWhereItApplies) {
    const ConsentCase c = GetParam();
    sdk->Settings().hasUserConsent = c.consented;
    sdk->Settings().consentDialogState = c.dialogState;
    sdk->Configure(sdk->Settings());
    Start();
    EXPECT_EQ(ads->NeedGdprDialog(), c.needDialog);
    EXPECT_EQ(log.Contains("ConsentDialogState: "), c.logLine != nullptr);
    if (c.logLine) {
        EXPECT_TRUE(log.Contains(c.logLine));
    }
}

INSTANTIATE_TEST_SUITE_P(States, AdServiceConsentTest,
                         ::testing::Values(ConsentCase{true, 1, false, nullptr},
                                           ConsentCase{false, 1, true, "ConsentDialogState: Applies"},
                                           ConsentCase{false, 2, false, "ConsentDialogState: DoesNotApply"},
                                           ConsentCase{false, 0, false, "ConsentDialogState: Unknown"}));

TEST_F(AdFixture, TheStartUpTaskWaitsForTheSdkThenQueuesTheFirstInterstitialLoad) {
    EXPECT_EQ(ads->InterstitialLoadTimer(), 0.0f);  // loading before start-up
    auto task = hub->StartTask(ads->CoStart(*hub, *firebase));
    // The SDK is not initialized yet, so the task must still be waiting and no keys may have been
    // created.
    Run(0.3f);
    EXPECT_TRUE(runtime().Tasks().IsRunning(task));
    EXPECT_EQ(ads->Keys(), nullptr);
    InitializeSdk();
    Run(0.6f);
    EXPECT_FALSE(runtime().Tasks().IsRunning(task));
    ASSERT_NE(ads->Keys(), nullptr);
    EXPECT_EQ(ads->Keys()->MaxInterstitialAdUnitId(), TestKeys::interstitial);  // the first registered keys class
    // Start-up queues the interstitial alone. The rewarded slot stays idle until LoadRewarded is
    // called.
    EXPECT_STREQ(AdService::SlotState(ads->RewardedLoadTimer()), "idle");
    EXPECT_TRUE(log.Contains("Dummy of FBAdSettingsBridgeSetAdvertiserTrackingEnabled() called."));
    Run(0.1f);
    EXPECT_TRUE(log.Contains("LoadInterstitial"));
    Run(1.5f);
    EXPECT_TRUE(ads->InterstitialReady());  // seen at the next poll
}

// ---- loading and back-off --------------------------------------------------

TEST_F(AdFixture, FailedLoadsBackOffByPowersOfTwoUpTo64SecondsAndASuccessResetsTheCount) {
    sdk->Settings().loadsAlwaysFail = true;
    Start(false);
    // The waits before the seventh failure add up to 2 + 4 + 8 + 16 + 32 + 64 = 126 s, and the
    // limit of 200 s leaves room for the loads themselves.
    ASSERT_TRUE(RunUntil([&] { return ads->InterstitialLoadFailCount() == 7; }, 200));
    std::vector<std::string> lines;
    for (const auto& e : log.Entries())
        if (e.text.rfind("Interstitial Load Failed: ", 0) == 0) lines.push_back(e.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Interstitial Load Failed: 1 t=2", "Interstitial Load Failed: 2 t=4",
                                               "Interstitial Load Failed: 3 t=8", "Interstitial Load Failed: 4 t=16",
                                               "Interstitial Load Failed: 5 t=32", "Interstitial Load Failed: 6 t=64",
                                               "Interstitial Load Failed: 7 t=64"}));

    sdk->Settings().loadsAlwaysFail = false;
    // The last failure left a wait of 64 s, which has to run out before the next load can succeed.
    ASSERT_TRUE(RunUntil([&] { return ads->InterstitialReady(); }, 70));
    EXPECT_EQ(ads->InterstitialLoadFailCount(), 0);
    ShowAndClose();
    sdk->Settings().loadsAlwaysFail = true;
    log.Clear();
    // The next failure counts as the first again and waits 2 s, not 64.
    ASSERT_TRUE(RunUntil([&] { return ads->InterstitialLoadFailCount() == 1; }, 5));
    EXPECT_TRUE(log.Contains("Interstitial Load Failed: 1 t=2"));
}

TEST_F(AdFixture, OfflineLoadsRetryEveryTwoSecondsWithoutAskingTheSdk) {
    Start(/*waitForFirstLoad=*/false);
    Offline(true);
    for (int i = 0; i < 3; ++i) {
        // The failure count stays at 1 in all three rounds, where real failures would raise it and
        // double the wait. A timer above 1.9 s shows that the wait was just set anew, and the 0.2
        // s after it bring the timer below that again, so each round sees a new attempt.
        ASSERT_TRUE(RunUntil([&] { return ads->InterstitialLoadFailCount() == 1 && ads->InterstitialLoadTimer() > 1.9f; }, 3));
        Run(0.2f);
    }
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "loadInterstitial"), 0);
    Offline(false);
    ASSERT_TRUE(RunUntil([&] { return ads->InterstitialReady(); }, 5));
}

TEST_F(AdFixture, AWaitingRewardedSlotHoldsTheInterstitialCountdown) {
    Start(false);
    Offline(true);
    ASSERT_TRUE(RunUntil([&] { return ads->InterstitialLoadFailCount() == 1; }, 2));
    ads->LoadRewarded();
    ASSERT_TRUE(RunUntil([&] { return ads->RewardedLoadFailCount() == 1; }, 1));
    // Both slots are waiting now. The value is compared exactly, because a held timer is not
    // touched at all, while the rewarded one goes from about 2 s to 0.5 s.
    const float held = ads->InterstitialLoadTimer();
    Run(1.5f);  // the rewarded slot waits out its 2 s back-off
    EXPECT_EQ(ads->InterstitialLoadTimer(), held);
    EXPECT_LT(ads->RewardedLoadTimer(), 1.0f);
}

TEST_F(AdFixture, LoadRewardedCutsABackOffShortButLeavesALoadingOrReadySlotAlone) {
    Start();
    sdk->Settings().loadsAlwaysFail = true;
    ads->LoadRewarded();
    // Six failures take the wait through 2, 4, 8, 16 and 32 to 64 s, long enough to show that the
    // next call cuts it short.
    for (int i = 0; i < 6; ++i) {
        const int n = ads->RewardedLoadFailCount();
        ASSERT_TRUE(RunUntil([&] { return ads->RewardedLoadFailCount() == n + 1; }, 70));
    }
    ASSERT_NEAR(ads->RewardedLoadTimer(), 64.0f, 0.1f);
    sdk->Settings().loadsAlwaysFail = false;
    ads->LoadRewarded();
    // The timer is set to a tiny positive value and not to zero, since zero would mean that a load
    // is already running. The next update then starts the load.
    EXPECT_FLOAT_EQ(ads->RewardedLoadTimer(), 0.001f);
    Run(0.1f);
    ASSERT_STREQ(AdService::SlotState(ads->RewardedLoadTimer()), "loading");
    log.Clear();
    // A second call during a load must not queue another one.
    ads->LoadRewarded();
    EXPECT_TRUE(log.Contains("LoadRewarded: True False T=0"));
    EXPECT_STREQ(AdService::SlotState(ads->RewardedLoadTimer()), "loading");
    ASSERT_TRUE(RunUntil([&] { return ads->RewardedReady(); }, 3));
    ads->LoadRewarded();
    EXPECT_TRUE(ads->RewardedReady());
}

// ---- banner ----------------------------------------------------------------

TEST_F(AdFixture, TheBannerFollowsTheFirstLoadedInterstitialOrTheFullHoldBack) {
    Start();
    // With an interstitial loaded the banner comes within 2 s, well before the hold-back of about
    // 5 s could end.
    ASSERT_TRUE(RunUntil([&] { return sdk->BannerVisible(); }, 2));
    EXPECT_FLOAT_EQ(sdk->BannerRect()->y, 0);

    // Without an interstitial id the banner waits about 5 s of frames.
    Restart([] { TestKeys::interstitial.clear(); });
    Start(false);
    // The checks lie on both sides of the hold-back: no banner yet after 4.5 s, and one at the
    // latest 2 s later.
    Run(4.5f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "createBanner"), 0);
    ASSERT_TRUE(RunUntil([&] { return sdk->BannerVisible(); }, 2));
}

TEST_F(AdFixture, AHideBannerRequestIsPassedOnAtTheNextUpdateEvenBeforeTheBannerExists) {
    Start(false);
    ads->HideBanner();
    EXPECT_TRUE(ads->BannerDisableRequested());
    // The request is only a flag until an update passes it on. One frame clears it and calls the
    // SDK exactly once.
    runtime().Frame(kStep);
    EXPECT_FALSE(ads->BannerDisableRequested());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "hideBanner"), 1);
}

TEST_F(AdFixture, BannerRevenueIsReportedUnlessItIsZero) {
    sdk->Settings().bannerRevenue = 0.0004;
    Start();
    ASSERT_TRUE(RunUntil([&] { return sdk->BannerVisible(); }, 2));
    Run(1);
    ASSERT_EQ(Events("br_revenue").size(), 1u);
    EXPECT_EQ(Str(Events("br_revenue")[0], 0), "placement=banner");

    Restart([] {});
    Start();
    ASSERT_TRUE(RunUntil([&] { return sdk->BannerVisible(); }, 2));
    Run(1);
    EXPECT_EQ(Events("br_revenue").size(), 0u);
    // The callback did arrive, so the event is missing because of the zero amount and not because
    // the SDK was silent.
    EXPECT_GE(std::count(journal.begin(), journal.end(), "onAdRevenuePaid"), 1);
}

// ---- showing ---------------------------------------------------------------

TEST_F(AdFixture, AnInterstitialClosedAfter7Point5SecondsReportsItsRevenueClickAndDuration) {
    // Equal limits leave the SDK a single possible amount, so the events can be compared with an
    // exact number.
    sdk->Settings().revenueMin = sdk->Settings().revenueMax = 0.0123;
    Start();
    auto task = hub->StartTask(ads->CoShowInterstitial());
    // No frame has run yet: the task sets this flag as soon as it is started.
    EXPECT_TRUE(ads->Playing());
    runtime().Frame(kStep);
    TapCard();
    // One frame before the tap on the card, 448 here and one for the close make 450 frames, or 7.5
    // s at 60 frames per second.
    RunFrames(448);
    TapClose();
    runtime().Frame(kStep);  // the 450th frame: the SDK reports the close
    EXPECT_FALSE(runtime().Tasks().IsRunning(task));
    EXPECT_TRUE(ads->LastAdShown());
    EXPECT_FALSE(ads->Playing());
    // Queued again at 0.001 s by the close, so the next load went out in the same frame.
    EXPECT_STREQ(AdService::SlotState(ads->InterstitialLoadTimer()), "loading");
    // One load at start-up and one queued by the close.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "loadInterstitial"), 2);

    const auto names = EventNames();
    const auto revenue = std::find(names.begin(), names.end(), "br_revenue");
    const auto hidden = std::find(names.begin(), names.end(), "br_ad_hidden");
    ASSERT_NE(revenue, names.end());
    ASSERT_NE(hidden, names.end());
    // The revenue has to come first, because the hidden event repeats the amount that was known
    // when the ad closed.
    EXPECT_LT(revenue, hidden);
    const auto r = Events("br_revenue").at(0);
    EXPECT_EQ(Str(r, 0), "placement=interstitial");
    EXPECT_DOUBLE_EQ(Num(r, 1), 0.0123);
    const auto h = Events("br_ad_hidden").at(0);
    std::vector<std::string> params;
    for (const auto& p : h.parameters) params.push_back(p->name);
    EXPECT_EQ(params, (std::vector<std::string>{"placement", "revenue", "click", "duration", "network", "creative", "play_time"}));
    EXPECT_DOUBLE_EQ(Num(h, 1), 0.0123);
    EXPECT_EQ(std::get<int64_t>(h.parameters[2]->value), 1);
    EXPECT_NEAR(Num(h, 3), 7.5, 1e-3);
    EXPECT_FALSE(std::get<std::string>(h.parameters[4]->value).empty());
}

TEST_F(AdFixture, RevenueAfterTheCloseLeavesTheHiddenEventAtZeroAndFollowsIt) {
    sdk->Settings().revenueAfterClose = true;
    Start();
    ShowAndClose();
    Run(1);
    const auto names = EventNames();
    const auto hidden = std::find(names.begin(), names.end(), "br_ad_hidden");
    const auto revenue = std::find(names.begin(), names.end(), "br_revenue");
    ASSERT_NE(hidden, names.end());
    ASSERT_NE(revenue, names.end());
    EXPECT_LT(hidden, revenue);
    // The hidden event does not wait for a late amount. It goes out with zero, and the revenue
    // follows in an event of its own.
    EXPECT_EQ(Num(Events("br_ad_hidden").at(0), 1), 0.0);
    EXPECT_GT(Num(Events("br_revenue").at(0), 1), 0.0);
}

TEST_F(AdFixture, TheEmergencyButtonStaysHiddenForAnAdThatClosesWithinItsWaitTime) {
    Start();
    auto task = hub->StartTask(ads->CoShowInterstitial());
    bool everShown = false;
    for (int i = 0; i < 200; ++i) {  // 3.3 s, the close button is up after 3
        runtime().Frame(kStep);
        // Looked at in each frame, since a button that showed up only briefly would be missed by a
        // single check at the end.
        everShown = everShown || ads->EmergencyNextButtonVisible();
    }
    TapClose();
    Run(0.1f);
    EXPECT_FALSE(runtime().Tasks().IsRunning(task));
    EXPECT_FALSE(everShown);
}

TEST_F(AdFixture, AnAdThatNeverReportsItsEndIsLeftThroughTheEmergencyButton) {
    sdk->Settings().adNeverEnds = true;
    Start();
    auto task = hub->StartTask(ads->CoShowInterstitial());
    // The ad can be closed after 3 s, so the tap that follows lands on a visible close button.
    Run(3.2f);
    TapClose();  // the card goes, the SDK stays silent
    Run(1.5f);
    EXPECT_FALSE(sdk->AdOnScreen());
    EXPECT_TRUE(ads->Playing());
    // 4.7 s after the start the button is still hidden, and at 5.2 s it has to be there, so its
    // wait time ends between the two.
    EXPECT_FALSE(ads->EmergencyNextButtonVisible());
    Run(0.5f);
    ASSERT_TRUE(ads->EmergencyNextButtonVisible());
    const auto rect = ads->AdCloseButtonRect();
    ASSERT_TRUE(rect.has_value());
    Tap(rect->Center());
    runtime().Frame(kStep);
    EXPECT_FALSE(runtime().Tasks().IsRunning(task));
    // An ad left this way still counts as shown, because it was on screen and only its end was not
    // reported.
    EXPECT_TRUE(ads->LastAdShown());
    EXPECT_FALSE(ads->EmergencyNextButtonVisible());
}

TEST_F(AdFixture, ADisplayFailureIsReportedAsBrErrorAndReloadsAtOnce) {
    sdk->Settings().displayFails = true;
    Start();
    auto task = hub->StartTask(ads->CoShowInterstitial());
    Run(0.1f);
    EXPECT_FALSE(runtime().Tasks().IsRunning(task));
    EXPECT_FALSE(ads->LastAdShown());
    EXPECT_FALSE(ads->Playing());
    const auto errors = Events("br_error");
    ASSERT_EQ(errors.size(), 1u);
    // The spelling of this text is part of the reported event, so a change here has to go together
    // with one in the service.
    EXPECT_EQ(Str(errors[0], 0), "arg=AddService.InterstitialDisplayFailed");
    // Start waited for the first load, so a count of 1 would mean that no new one had been
    // requested after the failure.
    EXPECT_NE(std::count(journal.begin(), journal.end(), "loadInterstitial"), 1);
}

TEST_F(AdFixture, NothingIsShownWhenNotReadyAndASecondShowWhilePlayingIsIgnored) {
    Start(false);
    auto none = hub->StartTask(ads->CoShowInterstitial());
    // With nothing loaded the task ends inside StartTask, before any frame, so a caller waiting
    // for it goes on at once.
    EXPECT_FALSE(runtime().Tasks().IsRunning(none));
    EXPECT_FALSE(ads->LastAdShown());
    EXPECT_FALSE(sdk->AdOnScreen());

    ASSERT_TRUE(RunUntil([&] { return ads->InterstitialReady(); }, 3));
    auto first = hub->StartTask(ads->CoShowInterstitial());
    auto second = hub->StartTask(ads->CoShowInterstitial());
    // The second task ends at once and must not disturb the first, which goes on waiting for its
    // ad to close.
    EXPECT_FALSE(runtime().Tasks().IsRunning(second));
    EXPECT_TRUE(runtime().Tasks().IsRunning(first));
    EXPECT_TRUE(ads->Playing());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "showInterstitial"), 1);
}

TEST_F(AdFixture, ARewardedAdClosedEarlyGrantsNoRewardAndQueuesANewLoad) {
    Start();
    ads->LoadRewarded();
    ASSERT_TRUE(RunUntil([&] { return ads->RewardedReady(); }, 3));
    auto task = hub->StartTask(ads->CoShowRewarded());
    // Closing is possible after 3.2 s, but that is too early for the reward. The second round
    // stays for 6.2 s and receives it.
    Run(3.2f);
    TapClose();
    Run(0.1f);
    EXPECT_FALSE(runtime().Tasks().IsRunning(task));
    EXPECT_TRUE(ads->LastAdShown());
    EXPECT_FALSE(ads->LastRewardedReceived());
    // Without a reward the player may want to try again, so the slot is refilled by itself. After
    // a granted reward it goes idle and waits for the next LoadRewarded.
    EXPECT_STREQ(AdService::SlotState(ads->RewardedLoadTimer()), "loading");  // requeued, and the load went out

    ASSERT_TRUE(RunUntil([&] { return ads->RewardedReady(); }, 3));
    task = hub->StartTask(ads->CoShowRewarded());
    Run(6.2f);
    TapClose();
    Run(0.1f);
    EXPECT_TRUE(ads->LastRewardedReceived());
    EXPECT_STREQ(AdService::SlotState(ads->RewardedLoadTimer()), "idle");
}

}  // namespace
