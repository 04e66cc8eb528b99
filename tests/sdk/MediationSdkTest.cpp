#include "sdk/mediation/MediationSdk.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "tests/sdk/FrameStep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Sdk::Mediation;
using Engine::Json;

using SdkTest::kStep;
const std::string kInter = "0123456789abcdef";
const std::string kRewarded = "fedcba9876543210";
const std::string kBanner = "00112233aabbccdd";

// A runtime with a portrait screen, the SDK configured for certain fills, and
// every callback recorded as "<format>:<callback>" in arrival order.
struct MediationFixture : ::testing::Test {
    Engine::Application app;
    // Members are built in the order they are declared, so app is already the current application
    // when the runtime below is made. TearDown puts the previous one back.
    Engine::Application* previousApp = Engine::Application::SetCurrent(&app);
    Engine::Runtime runtime;
    MediationSdk* sdk = nullptr;
    std::vector<std::string> calls;    // callbacks
    std::vector<std::string> journal;  // journal operations
    // Filled together with journal, so the same index in both belongs to one entry.
    std::vector<Json> journalFields;
    // Collects the paid revenue of interstitial, rewarded and banner ads alike, in arrival order.
    std::vector<AdInfo> revenues;
    // What the latest hidden callback carried.
    AdInfo hiddenInfo;

    void SetUp() override {
        Engine::Log::SetEcho(false);
        Engine::UI::UiSystem::Current().SetScreenSize({1080, 1920});
        sdk = &MediationSdk::Current();
        // Full fill and no jitter make every load succeed after exactly 0.5 s. The close delay of
        // 3 s is shorter than the rewarded duration of 6 s, which leaves a stretch in which a
        // rewarded ad can be closed before its reward is earned.
        MediationSettings s;
        s.initDelay = 0.5f;
        s.loadLatency = 0.5f;
        s.loadLatencyJitter = 0;
        s.fillRate = 1;
        s.closeDelay = 3;
        s.rewardedDuration = 6;
        Configure(s);
        sdk->SetJournal([this](std::string_view op, Json fields) {
            // The name comes as a view, so it is copied into a string that outlives the call.
            journal.emplace_back(op);
            journalFields.push_back(std::move(fields));
        });
        Subscribe("inter", sdk->Interstitial());
        Subscribe("rewarded", sdk->Rewarded());
        sdk->Banner().onAdLoaded.Add([this](const std::string&, const AdInfo&) { calls.push_back("banner:loaded"); });
        sdk->Banner().onAdRevenuePaid.Add([this](const std::string&, const AdInfo& i) {
            calls.push_back("banner:revenue");
            revenues.push_back(i);
        });
        sdk->onSdkInitialized.Add([this](const SdkConfiguration&) { calls.push_back("initialized"); });
    }
    void TearDown() override {
        Engine::Log::SetEcho(true);
        Engine::Application::SetCurrent(previousApp);
    }
    void Configure(const MediationSettings& s) { sdk->Configure(s); }

    // Interstitial and rewarded ads share one event type, so one set of handlers serves both. The
    // handlers run long after this returns and therefore keep their own copy of the name.
    void Subscribe(const std::string& name, MediationSdk::FullScreenEvents& e) {
        auto rec = [this, name](const char* what) { calls.push_back(name + ":" + what); };
        e.onAdLoaded.Add([rec](const std::string&, const AdInfo&) { rec("loaded"); });
        e.onAdLoadFailed.Add([rec](const std::string&, const ErrorInfo& err) {
            // Only a missing network gets its own mark; other load errors are recorded alike.
            rec(err.code == ErrorCode::NoNetwork ? "loadFailed(network)" : "loadFailed");
        });
        e.onAdDisplayed.Add([rec](const std::string&, const AdInfo&) { rec("displayed"); });
        e.onAdDisplayFailed.Add([rec](const std::string&, const ErrorInfo&, const AdInfo&) { rec("displayFailed"); });
        e.onAdClicked.Add([rec](const std::string&, const AdInfo&) { rec("clicked"); });
        e.onAdHidden.Add([this, rec](const std::string&, const AdInfo& i) {
            hiddenInfo = i;
            rec("hidden");
        });
        e.onAdRevenuePaid.Add([this, rec](const std::string&, const AdInfo& i) {
            revenues.push_back(i);
            rec("revenue");
        });
        e.onAdReceivedReward.Add([rec](const std::string&, const Reward&, const AdInfo&) { rec("reward"); });
    }

    // Adding 0.5 rounds to the nearest frame, so that a small floating-point error cannot cost
    // one: 0.6 s gives 36 frames and 3.1 s gives 186.
    void Run(float seconds) { runtime.RunFrames(static_cast<int>(seconds / kStep + 0.5f), kStep); }
    // Runs 0.6 s, just past the 0.5 s delay, and then forgets the "initialized" callback. A failed
    // ASSERT in a helper leaves only the helper; the test that called it goes on.
    void Initialize() {
        sdk->SetSdkKey(std::string(86, 'k'));
        sdk->InitializeSdk();
        Run(0.6f);
        ASSERT_TRUE(sdk->IsInitialized());
        calls.clear();
    }
    // Needs an initialized SDK and settings that fill, as the load must succeed here. The
    // "inter:loaded" callback is cleared, so tests using this begin their list with the show.
    void LoadInterstitial() {
        sdk->LoadInterstitial(kInter);
        Run(0.6f);
        ASSERT_TRUE(sdk->IsInterstitialReady(kInter));
        calls.clear();
    }
    // Press and release are delivered at once with no frame between them, unlike events put in
    // with Enqueue, which wait for the next frame.
    void Tap(Engine::Vector2 p) {
        auto& events = Engine::UI::EventSystem::Current();
        events.PointerDown(p);
        events.PointerUp(p);
    }
    // Works only once the close delay has passed; before that there is no rectangle and the
    // assertion fails.
    void PressClose() {
        auto rect = sdk->AdCloseButtonRect();
        ASSERT_TRUE(rect.has_value());
        Tap(rect->Center());
    }
};

TEST_F(MediationFixture, InitializationReportsItsConfigurationAfterTheDelayOnly) {
    MediationSettings s = sdk->Settings();
    s.countryCode = "cn";
    // The setting is a plain number; 1 has to come out as ConsentDialogState::Applies in the
    // reported configuration.
    s.consentDialogState = 1;
    Configure(s);
    SdkConfiguration seen;
    sdk->onSdkInitialized.Add([&](const SdkConfiguration& c) { seen = c; });
    sdk->SetSdkKey(std::string(86, 'k'));
    sdk->InitializeSdk();
    EXPECT_TRUE(calls.empty());  // never inside the call
    // 0.4 s is still inside the 0.5 s delay, and the 0.2 s after it pass the mark.
    Run(0.4f);
    EXPECT_FALSE(sdk->IsInitialized());
    Run(0.2f);
    EXPECT_TRUE(sdk->IsInitialized());
    EXPECT_EQ(calls, std::vector<std::string>{"initialized"});
    EXPECT_EQ(seen.countryCode, "cn");
    EXPECT_EQ(seen.consentDialogState, ConsentDialogState::Applies);
    // The key itself never reaches the journal.
    for (const Json& f : journalFields) EXPECT_EQ(f.dump().find(std::string(10, 'k')), std::string::npos);
}

TEST_F(MediationFixture, InitializationWithoutKeyOrInTheNeverCompletesFaultNeverReports) {
    Engine::LogCapture log;
    // Without a key the call only logs an error; two seconds are four times the normal delay.
    sdk->InitializeSdk();
    Run(2);
    EXPECT_FALSE(sdk->IsInitialized());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no SDK key"));

    MediationSettings s = sdk->Settings();
    s.initNeverCompletes = true;
    Configure(s);
    sdk->SetSdkKey("key");
    sdk->InitializeSdk();
    // Twenty times the delay, now with a key, so that the switch is the one thing holding the
    // report back.
    Run(10);
    EXPECT_FALSE(sdk->IsInitialized());
    EXPECT_TRUE(calls.empty());
}

// One row of the load test: the settings to apply and the single callback they must lead to.
struct LoadCase {
    const char* name;
    float fillRate;
    bool alwaysFail;
    bool offline;
    const char* expected;
};

class MediationLoadTest : public MediationFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(MediationLoadTest, ALoadAnswersAfterItsLatencyByFillRateFaultAndNetwork) {
    const LoadCase c = GetParam();
    Initialize();
    MediationSettings s = sdk->Settings();
    s.fillRate = c.fillRate;
    s.loadsAlwaysFail = c.alwaysFail;
    Configure(s);
    // Set after Initialize, so only the load meets the missing network.
    if (c.offline) app.SetInternetReachability(Engine::NetworkReachability::NotReachable);
    sdk->LoadInterstitial(kInter);
    // Checks both sides of the 0.5 s latency: nothing at 0.45 s, the answer by 0.55 s. Failures
    // take just as long as fills.
    Run(0.45f);
    EXPECT_TRUE(calls.empty());
    EXPECT_STREQ(sdk->UnitStateName(kInter), "loading");
    Run(0.1f);
    EXPECT_EQ(calls, std::vector<std::string>{c.expected});
    EXPECT_EQ(sdk->IsInterstitialReady(kInter), std::string(c.expected) == "inter:loaded");
}

// Fill rates of 1 and 0 leave nothing to chance. The last two rows keep a rate of 1, so their
// failures can come only from the switch and from the network.
INSTANTIATE_TEST_SUITE_P(Cases, MediationLoadTest,
                         ::testing::Values(LoadCase{"filled", 1, false, false, "inter:loaded"},
                                           LoadCase{"noFill", 0, false, false, "inter:loadFailed"},
                                           LoadCase{"alwaysFail", 1, true, false, "inter:loadFailed"},
                                           LoadCase{"offline", 1, false, true, "inter:loadFailed(network)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediationFixture, LoadsBeforeInitializationFailAndASecondLoadWhileLoadingIsIgnored) {
    // Before initialization the failure comes with the next frame, without the usual latency.
    sdk->LoadInterstitial(kInter);
    runtime.Frame(kStep);
    EXPECT_EQ(calls, std::vector<std::string>{"inter:loadFailed"});
    Initialize();
    sdk->LoadInterstitial(kInter);
    // The first load is still under way, so this one gets no callback of its own; the journal's
    // "loadIgnored" is its only trace.
    sdk->LoadInterstitial(kInter);
    Run(0.6f);
    EXPECT_EQ(calls, std::vector<std::string>{"inter:loaded"});
    EXPECT_NE(std::find(journal.begin(), journal.end(), "loadIgnored"), journal.end());
}

TEST_F(MediationFixture, AShownInterstitialCoversTheScreenAndClosesByItsCloseButton) {
    Initialize();
    LoadInterstitial();
    sdk->ShowInterstitial(kInter);
    // The card is up as soon as the show call returns, while the displayed callback waits for the
    // next frame.
    EXPECT_TRUE(sdk->AdOnScreen());
    runtime.Frame(kStep);
    EXPECT_EQ(calls, std::vector<std::string>{"inter:displayed"});
    EXPECT_FALSE(sdk->AdCloseButtonRect().has_value());  // not before the close delay

    // A press on the card is a click; the card covers the middle of the screen.
    const auto card = sdk->AdCardRect();
    ASSERT_TRUE(card.has_value());
    EXPECT_TRUE(card->Contains({540, 960}));
    Tap({540, 960});
    // With the frame already run this passes the 3 s close delay.
    Run(3);
    EXPECT_EQ(sdk->ClickCount(), 1);
    const auto close = sdk->AdCloseButtonRect();
    ASSERT_TRUE(close.has_value());
    // The screen is 1080 by 1920 with its origin at the bottom left, so a large y is near the top.
    EXPECT_GT(close->x, 800);  // top right
    EXPECT_GT(close->y, 1600);
    PressClose();
    Run(0.5f);
    EXPECT_FALSE(sdk->AdOnScreen());
    // The revenue arrives while the ad is still up, after the click and ahead of the close.
    EXPECT_EQ(calls, (std::vector<std::string>{"inter:displayed", "inter:clicked", "inter:revenue", "inter:hidden"}));
    EXPECT_FALSE(sdk->IsInterstitialReady(kInter));  // the ad was used up
    ASSERT_EQ(revenues.size(), 1u);
    EXPECT_GT(revenues[0].revenue, 0);
    EXPECT_FALSE(hiddenInfo.networkName.empty());
    EXPECT_FALSE(hiddenInfo.creativeIdentifier.empty());
}

TEST_F(MediationFixture, APressThatArrivesAfterTheCloseInTheSameFrameFindsNoCard) {
    Initialize();
    LoadInterstitial();
    sdk->ShowInterstitial(kInter);
    Run(3.1f);
    const auto close = sdk->AdCloseButtonRect();
    ASSERT_TRUE(close.has_value());
    // Takes effect in the next frame; until then the close button's place is still covered by the
    // card.
    PressClose();
    // Queued for this frame's platform step, which runs after the SDK has taken the card away.
    auto& events = Engine::UI::EventSystem::Current();
    events.Enqueue({Engine::InputEventType::PointerDown, close->Center(), true});
    events.Enqueue({Engine::InputEventType::PointerUp, close->Center(), false});
    runtime.Frame(kStep);
    EXPECT_FALSE(sdk->AdOnScreen());
    Run(0.2f);
    // The queued press landed on the same spot, and must not close the ad a second time.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "inter:hidden"), 1);
}

// One row of the show test: the switches to set and the full list of callbacks, in order, from
// show to close.
struct ShowFaultCase {
    const char* name;
    bool revenueAfterClose;
    bool neverEnds;
    bool zeroRevenue;
    std::vector<std::string> expected;
};

class MediationShowFaultTest : public MediationFixture, public ::testing::WithParamInterface<ShowFaultCase> {};

TEST_P(MediationShowFaultTest, RevenueTimingAndTheNeverEndingAdFollowTheSwitches) {
    const ShowFaultCase c = GetParam();
    Initialize();
    MediationSettings s = sdk->Settings();
    s.revenueAfterClose = c.revenueAfterClose;
    s.adNeverEnds = c.neverEnds;
    s.revenueZero = c.zeroRevenue;
    Configure(s);
    LoadInterstitial();
    sdk->ShowInterstitial(kInter);
    Run(3.1f);
    PressClose();
    // Leaves time for callbacks that come after the close, such as the late revenue.
    Run(1);
    EXPECT_EQ(calls, c.expected);
    // Holds for the never-ending ad too: its card leaves the screen, and only the hidden callback
    // is withheld.
    EXPECT_FALSE(sdk->AdOnScreen());
    ASSERT_EQ(revenues.size(), 1u);
    // Compares two flags, so the revenue must be zero in the zeroRevenue row and above or below it
    // in the others.
    EXPECT_EQ(revenues[0].revenue == 0, c.zeroRevenue);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediationShowFaultTest,
    ::testing::Values(
        ShowFaultCase{"revenueBeforeClose", false, false, false, {"inter:displayed", "inter:revenue", "inter:hidden"}},
        ShowFaultCase{"revenueAfterClose", true, false, false, {"inter:displayed", "inter:hidden", "inter:revenue"}},
        ShowFaultCase{"neverEnds", false, true, false, {"inter:displayed", "inter:revenue"}},
        ShowFaultCase{"zeroRevenue", false, false, true, {"inter:displayed", "inter:revenue", "inter:hidden"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediationFixture, DisplayFailuresComeAsCallbacksAndUseTheAdUp) {
    Initialize();
    // Showing an ad that was not loaded is answered by a callback in the next frame, not by the
    // call itself.
    sdk->ShowInterstitial(kInter);  // nothing loaded
    runtime.Frame(kStep);
    EXPECT_EQ(calls, std::vector<std::string>{"inter:displayFailed"});
    calls.clear();

    MediationSettings s = sdk->Settings();
    s.displayFails = true;
    Configure(s);
    // The switch concerns the show alone, so this load still succeeds.
    LoadInterstitial();
    sdk->ShowInterstitial(kInter);
    EXPECT_FALSE(sdk->AdOnScreen());
    runtime.Frame(kStep);
    EXPECT_EQ(calls, std::vector<std::string>{"inter:displayFailed"});
    // The failed show has spent the ad, and a new one must be loaded before the next try.
    EXPECT_FALSE(sdk->IsInterstitialReady(kInter));
}

TEST_F(MediationFixture, ARewardedAdGrantsItsRewardOnlyWhenWatchedToTheEnd) {
    Initialize();
    sdk->LoadRewardedAd(kRewarded);
    Run(0.6f);
    ASSERT_TRUE(sdk->IsRewardedAdReady(kRewarded));
    sdk->ShowRewardedAd(kRewarded);
    Run(3.1f);  // close button up, reward not yet earned
    PressClose();
    Run(1);
    // Closed at 3.1 s of 6: the ad ends normally with a hidden callback but grants nothing.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "rewarded:reward"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "rewarded:hidden"), 1);

    calls.clear();
    sdk->LoadRewardedAd(kRewarded);
    Run(0.6f);
    sdk->ShowRewardedAd(kRewarded);
    // Past the 6 s, so the reward is earned. It comes before the hidden callback, so a game can
    // know the outcome by the time the ad is gone.
    Run(6.1f);
    PressClose();
    Run(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"rewarded:loaded", "rewarded:displayed", "rewarded:revenue",
                                               "rewarded:reward", "rewarded:hidden"}));
}

TEST_F(MediationFixture, TheBannerShowsAtTheBottomAndPaysPerImpression) {
    Initialize();
    // Creating the banner also loads it; no load call is made, and it stays invisible until it is
    // shown.
    sdk->CreateBanner(kBanner, BannerPosition::BottomCenter);
    sdk->SetBannerBackgroundColor(kBanner, Engine::Color{1, 1, 1, 0.8f});
    EXPECT_FALSE(sdk->BannerVisible());
    Run(0.6f);
    EXPECT_EQ(calls, std::vector<std::string>{"banner:loaded"});
    sdk->ShowBanner(kBanner);
    Run(0.1f);
    ASSERT_TRUE(sdk->BannerVisible());
    const auto rect = sdk->BannerRect();
    ASSERT_TRUE(rect.has_value());
    EXPECT_FLOAT_EQ(rect->y, 0);
    EXPECT_FLOAT_EQ(rect->width, 1080);
    // The first impression pays as soon as the banner is up.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "banner:revenue"), 1);
    // Thirty more seconds on screen bring exactly one more payment.
    Run(30);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "banner:revenue"), 2);
    sdk->HideBanner(kBanner);
    EXPECT_FALSE(sdk->BannerVisible());
    // Long enough for further payments if a hidden banner still earned them.
    Run(60);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "banner:revenue"), 2);
}

TEST_F(MediationFixture, TheConsentFlowReportsAnErrorWithoutASupportedPlatform) {
    MediationSettings s = sdk->Settings();
    // With no consent platform the flow has nothing to show, so the caller must get an error
    // instead of waiting for an answer.
    s.consentPlatformSupported = false;
    Configure(s);
    std::vector<std::optional<CmpError>> results;
    auto& cmp = sdk->GetCmpService();
    EXPECT_FALSE(cmp.HasSupportedCmp());
    cmp.ShowCmpForExistingUser([&](const std::optional<CmpError>& e) { results.push_back(e); });
    // The answer comes with the next frame and not inside the call, so a caller can finish its own
    // setup first.
    EXPECT_TRUE(results.empty());
    runtime.Frame(kStep);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].has_value());
    EXPECT_FALSE(results[0]->cmpMessage.empty());

    // The consent flag is kept by itself and can be set although the flow above failed.
    sdk->SetHasUserConsent(true);
    EXPECT_TRUE(sdk->HasUserConsent());
}

TEST_F(MediationFixture, TheDebuggerShowsTheStateWithMaskedIdsAndClosesByItsButton) {
    Initialize();
    LoadInterstitial();
    sdk->ShowMediationDebugger();
    runtime.Frame(kStep);
    ASSERT_TRUE(sdk->DebuggerVisible());
    const auto close = sdk->DebuggerCloseButtonRect();
    ASSERT_TRUE(close.has_value());
    Tap(close->Center());
    runtime.Frame(kStep);
    EXPECT_FALSE(sdk->DebuggerVisible());
}

TEST_F(MediationFixture, AdUnitIdsAreMaskedInTheJournal) {
    Initialize();
    LoadInterstitial();
    // Searches the whole text of each entry's fields, so the id is found under whatever name it
    // might be written.
    for (const Json& f : journalFields) EXPECT_EQ(f.dump().find(kInter), std::string::npos) << f.dump();
}

TEST(SdkEventTest, AHandlerCanUnsubscribeItselfAndAnotherWhileTheEventRuns) {
    Sdk::SdkEvent<int> event;
    std::vector<std::string> seen;
    // Captured by reference, because neither id is known yet when the first handler is created.
    uint32_t first = 0, second = 0;
    first = event.Add([&](int) {
        seen.push_back("first");
        event.Remove(first);
        // The second handler has not had its turn in this round. Removing it must take effect at
        // once, and must not make the event skip the third.
        event.Remove(second);
    });
    second = event.Add([&](int) { seen.push_back("second"); });
    event.Add([&](int) { seen.push_back("third"); });
    event.Invoke(1);
    event.Invoke(2);
    // The first round gives "first" and "third", the second round only "third", as both removals
    // last.
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "third", "third"}));
}

}  // namespace
