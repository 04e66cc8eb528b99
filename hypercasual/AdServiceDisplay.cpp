// Showing ads, the emergency next button and revenue reporting of AdService.

#include "hypercasual/AdService.h"

#include "hypercasual/SystemService.h"
#include "hypercasual/firebase/FirebaseWrapper.h"

#include "engine/core/Time.h"
#include "engine/core/Waits.h"

#include "sdk/mediation/MediationSdk.h"

namespace Brindle::HyperCasual {

using Param = Brindle::FirebaseWrapper::Param;
using Sdk::Mediation::MediationSdk;

Engine::Task AdService::CoShowInterstitial() {
    // A call made while an ad is up returns at once and leaves the running ad's flags and counters
    // untouched.
    if (_playing) co_return;
    _playing = false;
    // Cleared before the readiness test, so a call that finds no ad ready ends with false rather
    // than the previous ad's result.
    _lastAdShown = false;
    if (adKeys && !_interstitialId.empty() && InterstitialReady()) {
        interstitialClickCount = 0;
        interstitialRevenue = 0;
        interstitialStartTime = static_cast<float>(Engine::Time::RealtimeSinceStartup());
        // Set before the show call, so a callback that arrives during that call can clear it and
        // CoWaitAd then returns without waiting.
        _playing = true;
        MediationSdk::Current().ShowInterstitial(_interstitialId);
        co_await CoWaitAd();
    }
    // CoWaitAd may have turned the button on, and the SDK callbacks that end the wait don't turn
    // it off.
    SetEmergencyButtonVisible(false);
}

Engine::Task AdService::CoShowRewarded() {
    if (_playing) co_return;
    _playing = false;
    _lastAdShown = false;
    _lastRewardedReceived = false;
    if (adKeys && !_rewardedId.empty() && RewardedReady()) {
        _playing = true;
        MediationSdk::Current().ShowRewardedAd(_rewardedId);
        co_await CoWaitAd();
    }
    SetEmergencyButtonVisible(false);
}

// Polls _playing once a frame until a hidden or display-failed callback or the emergency button
// clears it. The unscaled delta keeps the count running while the time scale is 0.
Engine::Task AdService::CoWaitAd() {
    float elapsed = 0;
    while (_playing) {
        elapsed += Engine::Time::UnscaledDeltaTime();
        _adElapsed = elapsed;
        if (elapsed >= emergencyNextButtonWaitTime) SetEmergencyButtonVisible(true);
        co_await Engine::NextFrame{};
    }
    _adElapsed = 0;
}

// Ends the wait without a callback from the SDK; the ad counts as shown.
void AdService::OnClickEmergencyNextButton() {
    _playing = false;
    _lastAdShown = true;
    SetEmergencyButtonVisible(false);
}

// ---- SDK callbacks ---------------------------------------------------------

void AdService::OnInterstitialHidden(const std::string&, const AdInfo& info) {
    _playing = false;
    _lastAdShown = true;
    interstitialLoadTimer = 0.001f;
    // Real time since just before the show call: a start at 120.5 and a hide at 150.5 report 30
    // seconds.
    const float duration = static_cast<float>(Engine::Time::RealtimeSinceStartup()) - interstitialStartTime;
    OnAdHidden("interstitial", interstitialRevenue, interstitialClickCount, duration, info);
}

// _lastAdShown stays false from the start of CoShowInterstitial, which tells a failure from a
// closed ad.
void AdService::OnInterstitialDisplayFailed(const std::string&, const ErrorInfo&, const AdInfo&) {
    if (firebase) firebase->AddErrorEvent("AddService.InterstitialDisplayFailed");
    _playing = false;
    interstitialLoadTimer = 0.001f;
}

void AdService::OnRewardedHidden(const std::string&, const AdInfo&) {
    _playing = false;
    rewardedLoadTimer = kIdle;
    // Only an ad closed without its reward is followed by a new load from here.
    if (!_lastRewardedReceived) LoadRewarded();
    _lastAdShown = true;
}

void AdService::OnRewardedDisplayFailed(const std::string&, const ErrorInfo&, const AdInfo&) {
    if (firebase) firebase->AddErrorEvent("AddService.RewardedDisplayFailed");
    _playing = false;
    rewardedLoadTimer = kIdle;
    if (!_lastRewardedReceived) LoadRewarded();
}

void AdService::OnRewardedReceived(const std::string&, const Reward&, const AdInfo&) { _lastRewardedReceived = true; }

void AdService::OnInterstitialClicked(const std::string&, const AdInfo&) { ++interstitialClickCount; }

void AdService::OnInterstitialRevenuePaid(const std::string&, const AdInfo& info) {
    // Overwritten, not summed; CoShowInterstitial resets it to 0, so an ad without this callback
    // reports 0 when hidden.
    interstitialRevenue = info.revenue;
    OnRevenuePaid("interstitial", info.revenue);
}

void AdService::OnRewardedRevenuePaid(const std::string&, const AdInfo& info) { OnRevenuePaid("rewarded", info.revenue); }

void AdService::OnBannerRevenuePaid(const std::string&, const AdInfo& info) { OnRevenuePaid("banner", info.revenue); }

// Zero and negative amounts send no event, whereas OnAdHidden reports a revenue of 0 as it is.
void AdService::OnRevenuePaid(const char* placement, double revenue) {
    // Also false for NaN.
    if (!(revenue > 0) || !firebase) return;
    firebase->AddEvent("br_revenue", {Param("placement", placement), Param("revenue", revenue)});
}

void AdService::OnAdHidden(const char* placement, double revenue, int clickCount, float duration, const AdInfo& info) {
    if (!firebase) return;
    const double playTime = systemService ? systemService->TotalPlayTime() : 0.0;
    firebase->AddEvent("br_ad_hidden", {Param("placement", placement),
                                        Param("revenue", revenue),
                                        Param("click", clickCount),
                                        Param("duration", static_cast<double>(duration)),
                                        Param("network", info.networkName),
                                        Param("creative", info.creativeIdentifier),
                                        Param("play_time", playTime)});
}

}  // namespace Brindle::HyperCasual
