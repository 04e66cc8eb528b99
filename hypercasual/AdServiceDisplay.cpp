// Showing ads, the emergency next button and revenue reporting of AdService.

#include "hypercasual/AdService.h"

#include "hypercasual/SystemService.h"
#include "hypercasual/firebase/FirebaseWrapper.h"

#include "engine/core/Time.h"
#include "engine/core/Waits.h"

#include "sdk/mediation/MediationSdk.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Brindle::HyperCasual {

using Param = Brindle::FirebaseWrapper::Param;
using Sdk::Mediation::MediationSdk;

int AdService::CalcConversionValue(int rewardedCount, int interstitialCount) {
    // 4 rewarded and 1 interstitial give 6.6, so 7; 50 rewarded give 70, which is cut to 63.
    // Capping before the cast also keeps large counts within int range.
    const double value = std::nearbyint(1.4 * rewardedCount + interstitialCount);  // the default rounding: half to even
    return static_cast<int>(std::min(63.0, value));
}

Engine::Task AdService::CoShowInterstitial() { return CoShow(interstitial); }

Engine::Task AdService::CoShowRewarded() { return CoShow(rewarded); }

Engine::Task AdService::CoShow(Slot& slot) {
    // A second show while an ad is up leaves the first one's state alone.
    if (playing) co_return;
    playing = false;
    // Cleared before the readiness test, so a show that finds no ad ready ends at once with
    // LastAdShown false instead of the previous ad's result.
    lastAdShown = false;
    // An interstitial leaves the result of the last rewarded ad readable.
    if (slot.format == AdFormat::Rewarded) lastRewardedReceived = false;
    if (adKeys && !slot.id.empty() && IsReady(slot)) {
        MediationSdk& sdk = MediationSdk::Current();
        if (slot.format == AdFormat::Interstitial) {
            // The click and revenue callbacks fill these while the ad is up, so they start from
            // zero before it is shown.
            interstitialClickCount = 0;
            interstitialRevenue = 0;
            interstitialStartTime = static_cast<float>(Engine::Time::RealtimeSinceStartup());
            // Set before the SDK call: if the ad fails or closes inside that call, the callback's
            // false stands and CoWaitAd returns at once.
            playing = true;
            sdk.ShowInterstitial(slot.id);
        } else {
            playing = true;
            sdk.ShowRewardedAd(slot.id);
        }
        co_await CoWaitAd();
    }
    // CoWaitAd may have brought the button up, and the SDK callbacks that end the wait do not hide
    // it.
    SetEmergencyButtonVisible(false);
}

Engine::Task AdService::CoWaitAd() {
    float elapsed = 0;
    // OnHidden, OnDisplayFailed or a press of the emergency button clears the flag. Unscaled time
    // keeps the count going while the game's time scale is 0.
    while (playing) {
        elapsed += Engine::Time::UnscaledDeltaTime();
        adElapsed = elapsed;
        if (elapsed >= emergencyNextButtonWaitTime) SetEmergencyButtonVisible(true);
        co_await Engine::NextFrame{};
    }
    adElapsed = 0;
}

void AdService::OnClickEmergencyNextButton() {
    // Frees the waiting task and counts the ad as shown, without a word from the SDK. The slot's
    // load timer and the reward flag are untouched; an OnHidden that still arrives later queues
    // the next load.
    playing = false;
    lastAdShown = true;
    SetEmergencyButtonVisible(false);
}

// ---- SDK callbacks ---------------------------------------------------------

void AdService::OnHidden(Slot& slot, const AdInfo& info) {
    playing = false;
    lastAdShown = true;
    QueueAfterShow(slot);
    if (slot.format != AdFormat::Interstitial) return;
    // Real seconds from just before the show call to this callback.
    const float duration = static_cast<float>(Engine::Time::RealtimeSinceStartup()) - interstitialStartTime;
    OnAdHidden(slot.placement, interstitialRevenue, interstitialClickCount, duration, info);
}

void AdService::OnDisplayFailed(Slot& slot) {
    // The event's text keeps the framework's old spelling: dashboards match it.
    if (firebase) firebase->AddErrorEvent(fmt::format("AddService.{}DisplayFailed", slot.name));
    // lastAdShown keeps the false set by CoShow, so the caller can tell a failed display from a
    // finished ad.
    playing = false;
    QueueAfterShow(slot);
}

void AdService::QueueAfterShow(Slot& slot) {
    if (slot.format == AdFormat::Interstitial) {
        slot.loadTimer = 0.001f;
        return;
    }
    // Must come before LoadRewarded: after a show the timer still says ready, and LoadRewarded
    // does nothing for a ready slot.
    slot.loadTimer = kIdle;
    if (!lastRewardedReceived) LoadRewarded();
}

void AdService::OnRevenuePaid(Slot& slot, const AdInfo& info) {
    // "br_ad_hidden" reports what the interstitial on screen has earned so far.
    if (slot.format == AdFormat::Interstitial) interstitialRevenue = info.revenue;
    OnRevenuePaid(slot.placement, info.revenue);
}

void AdService::OnRevenuePaid(const char* placement, double revenue) {
    // Also false for NaN.
    if (!(revenue > 0) || !firebase) return;
    firebase->AddEvent("br_revenue", {Param("placement", placement), Param("revenue", revenue)});
}

void AdService::OnAdHidden(const char* placement, double revenue, int clickCount, float duration, const AdInfo& info) {
    if (!firebase) return;
    // Play time is reported as 0 when there is no hub to ask.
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
