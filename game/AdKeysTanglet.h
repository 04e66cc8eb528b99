#pragma once
// This game's ad keys: the mediation SDK key, the interstitial and banner ad
// unit ids and the attribution app token. No rewarded ad and no attribution
// events of its own. The values come from the resource "Settings/AdKeysTanglet"
// that the game ships (placeholders that the local SDK stand-ins accept);
// the framework finds this class through its registry.

#include "hypercasual/scalability/AdKeys.h"

#include <memory>

namespace Brindle::HyperCasual {
class AdKeySettings;
}

namespace Tanglet {

class AdKeysTanglet final : public Brindle::HyperCasual::AdKeys {
public:
    static constexpr const char* kResourcePath = "Settings/AdKeysTanglet";

    AdKeysTanglet();

    std::string MaxSdkKey() const override;
    std::string AdjustAppToken() const override;
    std::string MaxInterstitialAdUnitId() const override;
    std::string MaxBannerAdUnitId() const override;

private:
    std::shared_ptr<const Brindle::HyperCasual::AdKeySettings> _settings;
};

}  // namespace Tanglet
