#pragma once
// Keys built by hand: the SDK key and the three ad unit ids given to the
// constructor (no app token). For framework code and tools that already hold
// their keys; AdKeys::Instantiate never picks it.

#include "hypercasual/scalability/AdKeys.h"

namespace Brindle::HyperCasual {

class AdKeysManual final : public AdKeys {
public:
    AdKeysManual(std::string key, std::string interstitialAdUnitId, std::string rewardedAdUnitId,
                 std::string bannerAdUnitId)
        : sdkKey(std::move(key)),
          interstitial(std::move(interstitialAdUnitId)),
          rewarded(std::move(rewardedAdUnitId)),
          banner(std::move(bannerAdUnitId)) {}

    std::string MaxSdkKey() const override { return sdkKey; }
    std::string MaxInterstitialAdUnitId() const override { return interstitial; }
    std::string MaxRewardedAdUnitId() const override { return rewarded; }
    std::string MaxBannerAdUnitId() const override { return banner; }

private:
    std::string sdkKey, interstitial, rewarded, banner;
};

}  // namespace Brindle::HyperCasual
