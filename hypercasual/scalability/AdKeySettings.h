#pragma once
// The values behind a game's ad keys, as a data asset the game ships
// ({"type": "AdKeySettings", "maxSdkKey": ..., ...}), so that account
// settings live in a resource rather than in code. Empty fields are keys the
// game does not use. Never logged: messages name the field, not its value.

#include "engine/core/DataAsset.h"
#include "engine/core/Registration.h"

#include <string>

namespace Brindle::HyperCasual {

class AdKeySettings : public Engine::DataAsset {
    TANGLET_DATA_ASSET(AdKeySettings)
public:
    std::string maxSdkKey;
    std::string maxInterstitialAdUnitId;
    std::string maxRewardedAdUnitId;
    std::string maxBannerAdUnitId;
    std::string adjustAppToken;
    std::string adjustLevelEndEventToken;
    std::string adjustEngagementEventToken;
    std::string adjustSessionStartEventToken;
    std::string adjustLevelLoopEventToken;

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("maxSdkKey", &AdKeySettings::maxSdkKey);
        f("maxInterstitialAdUnitId", &AdKeySettings::maxInterstitialAdUnitId);
        f("maxRewardedAdUnitId", &AdKeySettings::maxRewardedAdUnitId);
        f("maxBannerAdUnitId", &AdKeySettings::maxBannerAdUnitId);
        f("adjustAppToken", &AdKeySettings::adjustAppToken);
        f("adjustLevelEndEventToken", &AdKeySettings::adjustLevelEndEventToken);
        f("adjustEngagementEventToken", &AdKeySettings::adjustEngagementEventToken);
        f("adjustSessionStartEventToken", &AdKeySettings::adjustSessionStartEventToken);
        f("adjustLevelLoopEventToken", &AdKeySettings::adjustLevelLoopEventToken);
    }

    // The asset at a resource path. A missing or unreadable one is logged as
    // an error naming the path and gives empty settings (no ads, no attribution).
    static std::shared_ptr<const AdKeySettings> Load(const std::string& resourcePath);

    // Checks the forms the vendors issue (SDK key: 86 of A-Z a-z 0-9 - _;
    // app token: 12 of a-z 0-9; ad unit ids: 16 of 0-9 a-f), logging a warning
    // per malformed field, by name. Returns whether all present fields are well formed.
    bool CheckForms(const std::string& resourcePath) const;
};

}  // namespace Brindle::HyperCasual
