#include "tests/hypercasual/AdTestSupport.h"
#include "tests/hypercasual/HubFixture.h"

#include "hypercasual/AdService.h"
#include "hypercasual/scalability/ScalabilityAdWrapper.h"

#include "sdk/mediation/MediationSdk.h"

namespace {

using namespace HubTest;
using namespace Brindle::HyperCasual;

// The hub with the ad side as the game has it: the wrapper initializes the
// ad SDK (after a second), the ad service waits for it.
struct HubStartOrderTest : HubFixture {
    std::string SimulatorText() const override {
        return R"({"analytics": {"dependencyCheckDelay": 0.2},
                   "mediation": {"initDelay": 1.0, "countryCode": "cn", "consentPlatformSupported": false}})";
    }
    void SetUp() override {
        AdTest::TestKeys::Reset();
        HubFixture::SetUp();
        hubObject->AddComponent<ScalabilityAdWrapper>();
        hub->adService = &hubObject->AddComponent<AdService>();
    }
};

TEST_F(HubStartOrderTest, StartLogsTheRecordFirstAndWaitsForTheAdSdkBeforeAnalytics) {
    Frames(1);
    Engine::LogCapture log;
    hub->ManualStart({AbTestEntry(0, "Data", {"1"})});
    ASSERT_GE(log.Entries().size(), 4u);
    EXPECT_EQ(log.Entries()[0].text.rfind("FirebaseManager() time=", 0), 0u);
    // No configuration cache on a first start: a note, not a warning.
    EXPECT_EQ(log.Entries()[1].level, Engine::LogLevel::Information);
    EXPECT_NE(log.Entries()[1].text.find("no remote configuration cached yet"), std::string::npos);
    EXPECT_EQ(log.Entries()[2].text, "");  // nor a stored record
    EXPECT_EQ(log.Entries()[3].text.rfind("SetReso: ", 0), 0u);
    EXPECT_FALSE(Engine::PreferenceStore::Current().GetString(SystemService::SaveDataKey).empty());

    // Until the ad SDK is up, analytics has not even started its check.
    Seconds(0.5);
    EXPECT_FALSE(Sdk::Analytics::AnalyticsSdk::Current().CheckInProgress());
    EXPECT_TRUE(hub->Firebase()->AnalyticsInitializing());
    hub->OnLevelStart(true);
    EXPECT_EQ(hub->Firebase()->QueuedEventCount(), 1u);

    // Once it is: the country says China, so analytics is skipped altogether,
    // and with no supported consent platform the consent flow is asked for and its error logged.
    Seconds(1.5);
    EXPECT_TRUE(hub->adService->IsInChina());
    EXPECT_TRUE(log.Contains("FirebaseManager() IsInChina() == true. skip all."));
    EXPECT_FALSE(hub->Firebase()->AnalyticsInitializing());
    EXPECT_EQ(Sdk::Analytics::AnalyticsSdk::Current().EventCount(), 0u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no consent platform"));
}

TEST_F(HubStartOrderTest, PlayTimeStandsStillWhileAnAdIsOnScreen) {
    Sdk::Mediation::MediationSdk::Current().Settings().countryCode = "US";
    Frames(1);
    hub->ManualStart({});
    for (int i = 0; i < 600 && !hub->InterstitialReady(); ++i) Frames(1);
    ASSERT_TRUE(hub->InterstitialReady());
    hub->StartTask(hub->CoShowInterstitial());
    Frames(2);
    ASSERT_TRUE(hub->AdPlaying());
    const double before = hub->TotalPlayTime();
    Seconds(2);
    EXPECT_DOUBLE_EQ(hub->TotalPlayTime(), before);
}

}  // namespace
