/*
 * Loads the key settings once, in the constructor, and answers each query with a copy of the
 * matching field, so a caller's string does not depend on this object's lifetime.
 */
#include "game/AdKeysTanglet.h"

#include "hypercasual/scalability/AdKeySettings.h"
#include "hypercasual/scalability/DerivedTypes.h"

namespace Tanglet {

BRINDLE_REGISTER_DERIVED_TYPE(Brindle::HyperCasual::AdKeys, AdKeysTanglet)

AdKeysTanglet::AdKeysTanglet() : _settings(Brindle::HyperCasual::AdKeySettings::Load(kResourcePath)) {}

std::string AdKeysTanglet::MaxSdkKey() const { return _settings->maxSdkKey; }
std::string AdKeysTanglet::AdjustAppToken() const { return _settings->adjustAppToken; }
std::string AdKeysTanglet::MaxInterstitialAdUnitId() const { return _settings->maxInterstitialAdUnitId; }
std::string AdKeysTanglet::MaxBannerAdUnitId() const { return _settings->maxBannerAdUnitId; }

}  // namespace Tanglet
