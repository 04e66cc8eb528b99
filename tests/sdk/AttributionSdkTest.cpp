/*
 * Checks when the attribution SDK accepts calls and what it writes to its journal. The fixture
 * installs the journal before any test calls Start, so the start's own entry is kept along with
 * the later ones. Events and revenue count only after a start with a valid token.
 */
#include "sdk/attribution/AttributionSdk.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

namespace {

using namespace Sdk::Attribution;

struct AttributionFixture : ::testing::Test {
    Engine::Runtime runtime;
    Engine::LogCapture log;
    AttributionSdk* sdk = nullptr;
    std::vector<std::string> ops;
    std::vector<Engine::Json> fields;

    void SetUp() override {
        Engine::Log::SetEcho(false);
        sdk = &AttributionSdk::Current();
        sdk->SetJournal([this](std::string_view op, Engine::Json f) {
            ops.emplace_back(op);
            fields.push_back(std::move(f));
        });
    }
    void TearDown() override { Engine::Log::SetEcho(true); }
};

TEST_F(AttributionFixture, OnlyAWellFormedAppTokenStartsItAndCallsBeforeAreDropped) {
    sdk->TrackEvent({"abc123"});
    EXPECT_EQ(sdk->EventCount(), 0);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "before a successful start"));
    sdk->Start({"", Environment::Production});
    EXPECT_FALSE(sdk->Started());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "app token is empty"));
    // A refused token does not block the SDK; the well-formed one below still starts it.
    sdk->Start({"Not-A-Token!", Environment::Production});
    EXPECT_FALSE(sdk->Started());
    sdk->Start({"standin0app1", Environment::Production});
    EXPECT_TRUE(sdk->Started());
    EXPECT_EQ(sdk->GetEnvironment(), Environment::Production);
    sdk->TrackEvent({"abc123"});
    // The count is 1, not 2: the event sent before the start was dropped, not held back for later.
    EXPECT_EQ(sdk->EventCount(), 1);
}

TEST_F(AttributionFixture, AdRevenueIsSummedPerCurrencyAndTokensAndUnitsAreMaskedInTheJournal) {
    sdk->Start({"standin0app1", Environment::Production});
    AdRevenue r("applovin_max_sdk");
    r.SetRevenue(0.0123, "USD");
    r.adRevenueNetwork = "Meadow Ads";
    r.adRevenueUnit = "51a7d1f000000001";
    r.adRevenuePlacement = "";
    sdk->TrackAdRevenue(r);
    // The same object is sent again with a new amount. Both reports are counted, but the 5 JPY
    // must stay out of the dollar total.
    r.SetRevenue(5, "JPY");
    sdk->TrackAdRevenue(r);
    EXPECT_EQ(sdk->AdRevenueCount(), 2);
    EXPECT_DOUBLE_EQ(sdk->TotalUsdRevenue(), 0.0123);
    for (const Engine::Json& f : fields) {
        EXPECT_EQ(f.dump().find("standin0app1"), std::string::npos);
        EXPECT_EQ(f.dump().find("51a7d1f000000001"), std::string::npos);
    }
    // The mask keeps the last four characters: "51a7d1f000000001" becomes "***0001".
    EXPECT_EQ(fields.back()["adUnit"], "***0001");
    EXPECT_EQ(fields.back()["source"], "applovin_max_sdk");
}

}  // namespace
