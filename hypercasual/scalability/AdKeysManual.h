#pragma once
// Keys built by hand: the SDK key and the three ad unit ids given to the
// constructor (no app token). For framework code and tools that already hold
// their keys; AdKeys::Instantiate never picks it.

#include "hypercasual/scalability/AdKeys.h"

namespace Brindle::HyperCasual {

class AdKeysManual final : public AdKeys {
public:
    AdKeysManual(std::string sdkKey, std::string interstitialAdUnitId, std::string rewardedAdUnitId,
                 std::string bannerAdUnitId)
        : _sdkKey(std::move(sdkKey)),
          _interstitial(std::move(interstitialAdUnitId)),
          _rewarded(std::move(rewardedAdUnitId)),
          _banner(std::move(bannerAdUnitId)) {}

    std::string MaxSdkKey() const override { return _sdkKey; }
    std::string MaxInterstitialAdUnitId() const override { return _interstitial; }
    std::string MaxRewardedAdUnitId() const override { return _rewarded; }
    std::string MaxBannerAdUnitId() const override { return _banner; }

private:
    std::string _sdkKey, _interstitial, _rewarded, _banner;
};

}  // namespace Brindle::HyperCasual
