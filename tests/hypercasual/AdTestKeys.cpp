// Keys classes for the framework's registry in this test program: the first
// is the one AdKeys::Instantiate must pick.

#include "AdTestSupport.h"

#include "hypercasual/scalability/DerivedTypes.h"

namespace AdTest {

// The getters read the static fields of TestKeys at the moment of the call, so a case that changes
// a field before start-up gets its own value here. The Adjust app token is the exception: it is
// fixed.
class TestAdKeys final : public AdKeys {
public:
    std::string MaxSdkKey() const override { return TestKeys::sdkKey; }
    std::string MaxInterstitialAdUnitId() const override { return TestKeys::interstitial; }
    std::string MaxRewardedAdUnitId() const override { return TestKeys::rewarded; }
    std::string MaxBannerAdUnitId() const override { return TestKeys::banner; }
    std::string AdjustAppToken() const override { return "testapp0tokn"; }
    std::string AdjustSessionStartEventToken() const override { return TestKeys::sessionStartToken; }
    std::string AdjustEngagementEventToken() const override { return TestKeys::engagementToken; }
    std::string AdjustLevelEndEventToken() const override { return TestKeys::levelEndToken; }
    std::string AdjustLevelLoopEventToken() const override { return TestKeys::levelLoopToken; }
};

// Its SDK key differs from TestKeys::sdkKey, so a wrong pick shows up in the key.
class LaterAdKeys final : public AdKeys {
public:
    std::string MaxSdkKey() const override { return "later"; }
};

// Keep this order: with LaterAdKeys registered first, the service would be given "later" as its
// key.
BRINDLE_REGISTER_DERIVED_TYPE(AdKeys, TestAdKeys)
BRINDLE_REGISTER_DERIVED_TYPE(AdKeys, LaterAdKeys)

}  // namespace AdTest
