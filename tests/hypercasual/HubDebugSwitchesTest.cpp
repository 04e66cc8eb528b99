#include "tests/hypercasual/HubFixture.h"

#include "hypercasual/debug/DebugSwitches.h"

#include "sdk/review/ReviewSdk.h"

namespace {

using namespace HubTest;
using Brindle::HyperCasual::DebugSwitches;

TEST_F(HubFixture, DebugMenuSwitchesFlipTheAnalyticsAndReviewFaults) {
    std::map<std::string, Brindle::HyperCasual::DebugSwitch> byLabel;
    for (auto& s : DebugSwitches::All()) byLabel.emplace(s.label, s);
    for (const char* label : {"Analytics start-up check fails", "Remote config fetch fails", "Review request fails",
                              "Review launch fails"}) {
        // The assertion must come before the lookups below, since operator[] would add an empty
        // switch for a missing label.
        ASSERT_TRUE(byLabel.count(label)) << label;
        EXPECT_FALSE(byLabel[label].get()) << label;
        byLabel[label].set(true);
        EXPECT_TRUE(byLabel[label].get()) << label;
    }
    EXPECT_EQ(Sdk::Analytics::AnalyticsSdk::Current().Settings().dependencyStatus, "UnavailableOther");
    EXPECT_EQ(Sdk::Review::ReviewSdk::Current().Settings().launchError, "ErrorLaunchingFlow");
    // Switching off has to write the no-error value back, not just clear the switch's own state.
    byLabel["Review launch fails"].set(false);
    EXPECT_EQ(Sdk::Review::ReviewSdk::Current().Settings().launchError, "NoError");
}

}  // namespace
