#include "hypercasual/scalability/ScalabilityAdWrapper.h"

#include "sdk/attribution/AttributionSdk.h"
#include "sdk/mediation/MediationSdk.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Brindle::HyperCasual {

TANGLET_REGISTER_COMPONENT(ScalabilityAdWrapper)

using Sdk::Attribution::AttributionSdk;
using Sdk::Mediation::MediationSdk;

void ScalabilityAdWrapper::Start() {
    if (auto* command = hiddenCommand.Get())
        command->onMatch = [this] {
            if (maxSdkInitComplete) MediationSdk::Current().ShowMediationDebugger();
        };

    adKeys = AdKeys::Instantiate();
    engagementToken = adKeys->AdjustEngagementEventToken();
    levelEndToken = adKeys->AdjustLevelEndEventToken();
    levelLoopToken = adKeys->AdjustLevelLoopEventToken();

    const std::string sdkKey = adKeys->MaxSdkKey();
    if (sdkKey.empty()) {
        maxSdkInitComplete = true;
        Engine::Log::Error("No MaxSDK Key. Iniialization Skipped.");
    } else {
        maxSdkInitComplete = false;
        MediationSdk& sdk = MediationSdk::Current();
        initializedId = sdk.onSdkInitialized.Add([this](const Sdk::Mediation::SdkConfiguration& c) { OnMaxSdkInitialized(c); });
        auto revenue = [this](const std::string& unit, const Sdk::Mediation::AdInfo& info) { OnRevenuePaid(unit, info); };
        interRevenueId = sdk.Interstitial().onAdRevenuePaid.Add(revenue);
        rewardedRevenueId = sdk.Rewarded().onAdRevenuePaid.Add(revenue);
        bannerRevenueId = sdk.Banner().onAdRevenuePaid.Add(revenue);
        sdk.SetSdkKey(sdkKey);
        sdk.InitializeSdk();
    }

    AttributionSdk::Current().Start({adKeys->AdjustAppToken(), Sdk::Attribution::Environment::Production});
    const std::string sessionStart = adKeys->AdjustSessionStartEventToken();
    if (!sessionStart.empty()) Track(sessionStart);
}

void ScalabilityAdWrapper::Update() {
    time += Engine::Time::DeltaTime();
    if (!engagementToken.empty() && time >= engagementEventInterval) {
        Track(engagementToken);
        time -= engagementEventInterval;
    }
}

void ScalabilityAdWrapper::OnLevelEnd(bool justLooped) {
    if (!levelEndToken.empty()) Track(levelEndToken);
    if (justLooped && !levelLoopToken.empty()) {
        Engine::Log::Info("Adjust: LevelLoop event sent.");
        Track(levelLoopToken);
    }
}

void ScalabilityAdWrapper::OnMaxSdkInitialized(const Sdk::Mediation::SdkConfiguration&) {
    maxSdkInitComplete = true;
    AttributionSdk::Current().CheckForNewAttStatus();
}

// Shared by the interstitial, rewarded and banner subscriptions; the ad unit is taken from info,
// not from the first argument.
void ScalabilityAdWrapper::OnRevenuePaid(const std::string&, const Sdk::Mediation::AdInfo& info) {
    Sdk::Attribution::AdRevenue record(kRevenueSource);
    record.SetRevenue(info.revenue, "USD");
    record.adRevenueNetwork = info.networkName;
    record.adRevenueUnit = info.adUnitIdentifier;
    record.adRevenuePlacement = info.placement;
    AttributionSdk::Current().TrackAdRevenue(record);
}

void ScalabilityAdWrapper::Track(const std::string& token) { AttributionSdk::Current().TrackEvent({token}); }

void ScalabilityAdWrapper::OnDestroy() {
    if (auto* sdk = MediationSdk::Find()) {
        sdk->onSdkInitialized.Remove(initializedId);
        sdk->Interstitial().onAdRevenuePaid.Remove(interRevenueId);
        sdk->Rewarded().onAdRevenuePaid.Remove(rewardedRevenueId);
        sdk->Banner().onAdRevenuePaid.Remove(bannerRevenueId);
    }
}

}  // namespace Brindle::HyperCasual
