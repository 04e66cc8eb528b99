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
    float emergencyNextButtonWaitTime = 5;                // seconds of an ad on screen before the emergency button shows
    float checkLoadStateInterval = 1;                     // seconds between two polls of the SDK for a loaded ad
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

    bool Playing() const { return playing; }
    bool LastAdShown() const { return lastAdShown; }
    bool LastRewardedReceived() const { return lastRewardedReceived; }
    bool IsInChina() const { return isInChina; }
    bool NeedGdprDialog() const { return needGdprDialog; }
    bool InterstitialReady() const { return interstitial.loadTimer > kQueuedLimit; }
    bool RewardedReady() const { return rewarded.loadTimer > kQueuedLimit; }

    // Where a player (or the autoplay bot) presses to get past the ad on
    // screen: the ad's own close button once it shows, else the emergency
    // button while it is up. Screen pixels, origin bottom-left.
    std::optional<Engine::Rect> AdCloseButtonRect() const;
    bool EmergencyNextButtonVisible() const;

    // Inspection (developer overlay, tests).
    const AdKeys* Keys() const { return adKeys.get(); }
    float InterstitialLoadTimer() const { return interstitial.loadTimer; }
    float RewardedLoadTimer() const { return rewarded.loadTimer; }
    int InterstitialLoadFailCount() const { return interstitial.loadFailCount; }
    int RewardedLoadFailCount() const { return rewarded.loadFailCount; }
    float LoadStateCheckTimer() const { return loadStateCheckTimer; }
    bool FirstInterstitialLoaded() const { return firstInterstitialLoaded; }
    bool BannerDisableRequested() const { return bannerDisableRequested; }
    int InterstitialClickCount() const { return interstitialClickCount; }
    double InterstitialRevenue() const { return interstitialRevenue; }
    // Seconds the ad on screen has been up; 0 when none.
    float AdElapsed() const { return adElapsed; }
    // A slot's state in words: "ready", "waiting", "loading" or "idle".
    static const char* SlotState(float timer);

    void OnDestroy() override;

private:
    using AdFormat = Sdk::Mediation::AdFormat;
    using AdInfo = Sdk::Mediation::AdInfo;
    using ErrorInfo = Sdk::Mediation::ErrorInfo;
    using Reward = Sdk::Mediation::Reward;

    // One full-screen slot, interstitial or rewarded: its unit id, its load
    // state (the timer above) with the back-off, and its subscriptions with
    // the SDK (0: none). Every operation on a slot takes the record, so the
    // two formats differ only where the format itself does.
    struct Slot {
        AdFormat format;
        const char* name;       // "Interstitial" or "Rewarded": the log's and the error event's word for it
        const char* placement;  // "interstitial" or "rewarded": the revenue events' word for it
        std::string id;         // read once from the keys object; empty: the slot is out of use
        int loadFailCount = 0;
        float loadTimer = 0;
        struct Subscriptions {
            uint32_t displayFailed = 0, hidden = 0, revenuePaid = 0, loadFailed = 0;
            uint32_t clicked = 0, loadedOnce = 0;  // interstitial only
            uint32_t rewardReceived = 0;           // rewarded only
        } subscriptions;
    };

    static bool IsQueued(float t) { return t > -kQueuedLimit && t < kQueuedLimit; }
    static bool IsWaiting(float t) { return t > 0 && t < kQueuedLimit; }
    static bool IsLoading(float t) { return t > -kQueuedLimit && t <= 0; }
    static bool IsReady(const Slot& slot) { return slot.loadTimer > kQueuedLimit; }

    void EnableFacebookAdvertiserTracking();
    void EnsureEmergencyButton();
    void SetEmergencyButtonVisible(bool visible);

    // Loading.
    void Subscribe(Slot& slot);
    void Unsubscribe(Slot& slot);
    void LoadInternal(Slot& slot);
    void OnLoadFailed(Slot& slot);
    bool ReadyInternal(Slot& slot);
    void OnInterstitialLoadedOnce();
    Engine::Task CoStartBanner();
    void OnBannerLoadedOnce();

    // Showing.
    Engine::Task CoShow(Slot& slot);
    void OnHidden(Slot& slot, const AdInfo& info);
    void OnDisplayFailed(Slot& slot);
    void OnRevenuePaid(Slot& slot, const AdInfo& info);
    // After an ad of the slot has gone: an interstitial loads the next at
    // once; a rewarded slot goes idle and loads again only while the reward
    // is still owed.
    void QueueAfterShow(Slot& slot);
    void OnRevenuePaid(const char* placement, double revenue);
    void OnAdHidden(const char* placement, double revenue, int clickCount, float duration, const AdInfo& info);

    void Unsubscribe();

    SystemService* systemService = nullptr;
    Brindle::FirebaseWrapper* firebase = nullptr;
    std::unique_ptr<AdKeys> adKeys;
    Slot interstitial{AdFormat::Interstitial, "Interstitial", "interstitial", {}, 0, 0, {}};
    Slot rewarded{AdFormat::Rewarded, "Rewarded", "rewarded", {}, 0, 0, {}};
    std::string bannerId;
    float loadStateCheckTimer = 0;
    bool bannerDisableRequested = false;
    bool firstInterstitialLoaded = false;
    int interstitialClickCount = 0;
    float interstitialStartTime = 0;
    double interstitialRevenue = 0;

    bool playing = false;
    bool lastAdShown = false;
    bool lastRewardedReceived = false;
    bool isInChina = false;
    bool needGdprDialog = false;
    float adElapsed = 0;
    uint32_t emergencyListener = 0;
    Engine::Ref<Engine::GameObject> ownEmergencyCanvas;
    uint32_t bannerRevenueSubscription = 0, bannerLoadedOnceSubscription = 0;
};

}  // namespace Brindle::HyperCasual
