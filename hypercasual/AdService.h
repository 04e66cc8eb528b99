#pragma once
// AdService: puts interstitial, rewarded and banner ads on screen through the
// ad mediation SDK. The hub (SystemService) runs its start-up task and calls
// ManualUpdate every frame; the game reaches it only through the hub.
//
// Each full-screen slot keeps its state in its load timer (seconds):
//   > 1e10 (the largest float)   ready: an ad is loaded
//   0 < t < 1e10                 waiting: a load request is due when t runs down to 0
//   -1e10 < t <= 0               loading: a request is out; the SDK is polled
//   <= -1e10 (the lowest float)  idle: nothing queued
// A failed load waits 2^min(n, 6) seconds after n failures in a row; while
// the device is offline a slot retries every 2 seconds.
//
// Showing (CoShowInterstitial, CoShowRewarded) waits until the SDK reports the
// ad hidden; an ad still up after emergencyNextButtonWaitTime seconds brings
// up the emergency next button, which frees the game if the SDK never
// reports the end. Closed interstitials go to analytics as "br_ad_hidden",
// paid impressions of every format as "br_revenue".

#include "hypercasual/scalability/AdKeys.h"

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/core/Task.h"
#include "engine/ui/Button.h"

#include "sdk/mediation/MediationTypes.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Brindle {
class FirebaseWrapper;
}

namespace Brindle::HyperCasual {

class SystemService;

class AdService : public Engine::Component {
    TANGLET_COMPONENT(AdService)
public:
    static constexpr float kReady = std::numeric_limits<float>::max();
    static constexpr float kIdle = std::numeric_limits<float>::lowest();
    static constexpr float kQueuedLimit = 1e10f;
    // The emergency button this service makes when the scene gives it none
    // sits on a canvas of this order: over the game, the banner and the ad
    // with its dark backdrop (the SDK draws its full-screen ads at 32000), so
    // a player can press it while an ad that never ends is still up; under
    // the SDK's own mediation debugger (32500).
    static constexpr int kEmergencyCanvasOrder = 32200;

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("emergencyNextButtonWaitTime", &AdService::emergencyNextButtonWaitTime);
        f("checkLoadStateInterval", &AdService::checkLoadStateInterval);
        f("emergencyNextButton", &AdService::emergencyNextButton);
    }

    // Settings (scene).
    float emergencyNextButtonWaitTime = 5;  // seconds of an ad on screen before the emergency button shows
    float checkLoadStateInterval = 1;       // seconds between two polls of the SDK for a loaded ad
    Engine::Ref<Engine::UI::Button> emergencyNextButton;  // none: made at start-up

    // Start-up, run and awaited by the hub's start-up task; ends once the SDK
    // reports that it is initialized.
    Engine::Task CoStart(SystemService& systemService, Brindle::FirebaseWrapper& firebase);
    // Per-frame work: load countdowns, polls, a pending banner hide.
    void ManualUpdate();
    void LoadRewarded();
    void HideBanner();
    void ShowMediationDebugger();

    // Show a loaded ad and wait until it is gone; nothing when not ready.
    Engine::Task CoShowInterstitial();
    Engine::Task CoShowRewarded();
    Engine::Task CoWaitAd();
    void OnClickEmergencyNextButton();

    // The ad-attribution conversion value from the save record's ad counters:
    // the lesser of 63 and 1.4 x rewarded + interstitials, rounded half to even.
    static int CalcConversionValue(int rewardedCount, int interstitialCount);
    // Would report that value to the ad-attribution service of another
    // platform; this one has none, so it does nothing.
    void TryUpdateConversionValue() {}

    bool Playing() const { return _playing; }
    bool LastAdShown() const { return _lastAdShown; }
    bool LastRewardedReceived() const { return _lastRewardedReceived; }
    bool IsInChina() const { return _isInChina; }
    bool NeedGdprDialog() const { return _needGdprDialog; }
    bool InterstitialReady() const { return interstitialLoadTimer > kQueuedLimit; }
    bool RewardedReady() const { return rewardedLoadTimer > kQueuedLimit; }

    // Where a player (or the autoplay bot) presses to get past the ad on
    // screen: the ad's own close button once it shows, else the emergency
    // button while it is up. Screen pixels, origin bottom-left.
    std::optional<Engine::Rect> AdCloseButtonRect() const;
    bool EmergencyNextButtonVisible() const;

    // Inspection (developer overlay, tests).
    const AdKeys* Keys() const { return adKeys.get(); }
    float InterstitialLoadTimer() const { return interstitialLoadTimer; }
    float RewardedLoadTimer() const { return rewardedLoadTimer; }
    int InterstitialLoadFailCount() const { return interstitialLoadFailCount; }
    int RewardedLoadFailCount() const { return rewardedLoadFailCount; }
    float LoadStateCheckTimer() const { return loadStateCheckTimer; }
    bool FirstInterstitialLoaded() const { return firstInterstitialLoaded; }
    bool BannerDisableRequested() const { return bannerDisableRequested; }
    int InterstitialClickCount() const { return interstitialClickCount; }
    double InterstitialRevenue() const { return interstitialRevenue; }
    // Seconds the ad on screen has been up; 0 when none.
    float AdElapsed() const { return _adElapsed; }
    // A slot's state in words: "ready", "waiting", "loading" or "idle".
    static const char* SlotState(float timer);

    void OnDestroy() override;

private:
    using AdInfo = Sdk::Mediation::AdInfo;
    using ErrorInfo = Sdk::Mediation::ErrorInfo;
    using Reward = Sdk::Mediation::Reward;

    static bool IsQueued(float t) { return t > -kQueuedLimit && t < kQueuedLimit; }
    static bool IsWaiting(float t) { return t > 0 && t < kQueuedLimit; }
    static bool IsLoading(float t) { return t > -kQueuedLimit && t <= 0; }

    void EnableFacebookAdvertiserTracking();
    void EnsureEmergencyButton();
    void SetEmergencyButtonVisible(bool visible);
    std::string InterstitialId() const;
    std::string RewardedId() const;
    std::string BannerId() const;

    void LoadInterstitialInternal();
    void LoadRewardedInternal();
    bool InterstitialReadyInternal();
    bool RewardedReadyInternal();
    Engine::Task CoStartBanner();

    // SDK callbacks (start-up and loading).
    void OnInterstitialLoadFailed(const std::string& adUnitId, const ErrorInfo& error);
    void OnRewardedLoadFailed(const std::string& adUnitId, const ErrorInfo& error);
    void OnInterstitialLoadedOnce(const std::string& adUnitId, const AdInfo& info);
    void OnBannerLoadedOnce(const std::string& adUnitId, const AdInfo& info);
    // SDK callbacks (display and revenue).
    void OnInterstitialHidden(const std::string& adUnitId, const AdInfo& info);
    void OnInterstitialDisplayFailed(const std::string& adUnitId, const ErrorInfo& error, const AdInfo& info);
    void OnInterstitialRevenuePaid(const std::string& adUnitId, const AdInfo& info);
    void OnInterstitialClicked(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedHidden(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedDisplayFailed(const std::string& adUnitId, const ErrorInfo& error, const AdInfo& info);
    void OnRewardedRevenuePaid(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedReceived(const std::string& adUnitId, const Reward& reward, const AdInfo& info);
    void OnBannerRevenuePaid(const std::string& adUnitId, const AdInfo& info);
    void OnRevenuePaid(const char* placement, double revenue);
    void OnAdHidden(const char* placement, double revenue, int clickCount, float duration, const AdInfo& info);

    void Unsubscribe();

    SystemService* systemService = nullptr;
    Brindle::FirebaseWrapper* firebase = nullptr;
    std::unique_ptr<AdKeys> adKeys;
    // The ids, read once from the keys object.
    std::string _interstitialId, _rewardedId, _bannerId;
    int interstitialLoadFailCount = 0;
    int rewardedLoadFailCount = 0;
    float interstitialLoadTimer = 0;
    float rewardedLoadTimer = 0;
    float loadStateCheckTimer = 0;
    bool bannerDisableRequested = false;
    bool firstInterstitialLoaded = false;
    int interstitialClickCount = 0;
    float interstitialStartTime = 0;
    double interstitialRevenue = 0;

    bool _playing = false;
    bool _lastAdShown = false;
    bool _lastRewardedReceived = false;
    bool _isInChina = false;
    bool _needGdprDialog = false;
    float _adElapsed = 0;
    uint32_t _emergencyListener = 0;
    Engine::Ref<Engine::GameObject> _ownEmergencyCanvas;
    // Subscription ids with the SDK (0: none), taken off when this service goes.
    struct Subscriptions {
        uint32_t interDisplayFailed = 0, interHidden = 0, interRevenue = 0, interLoadFailed = 0, interClicked = 0,
                 interLoadedOnce = 0;
        uint32_t rewardedDisplayFailed = 0, rewardedHidden = 0, rewardedRevenue = 0, rewardedReceived = 0,
                 rewardedLoadFailed = 0;
        uint32_t bannerRevenue = 0, bannerLoadedOnce = 0;
    } _subs;
};

}  // namespace Brindle::HyperCasual
