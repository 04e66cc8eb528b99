// Start-up, loading and the banner. Showing and revenue: AdServiceDisplay.cpp.

#include "hypercasual/AdService.h"

#include "hypercasual/SystemService.h"
#include "hypercasual/firebase/FirebaseWrapper.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Waits.h"

#include "sdk/common/SdkUi.h"
#include "sdk/mediation/MediationSdk.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Brindle::HyperCasual {

TANGLET_REGISTER_COMPONENT(AdService)

using Sdk::Mediation::MediationSdk;

namespace {

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

std::string General(float v) { return Engine::Application::Current().DeviceCulture().FormatGeneral(v); }

// Any format other than Rewarded gets the interstitial events.
MediationSdk::FullScreenEvents& EventsOf(MediationSdk& sdk, Sdk::Mediation::AdFormat format) {
    return format == Sdk::Mediation::AdFormat::Rewarded ? sdk.Rewarded() : sdk.Interstitial();
}

// Stands in for the audience-network bridge of the phone build, which is a
// logging stub on this platform as well.
void FBAdSettingsBridgeSetAdvertiserTrackingEnabled(bool) {
    Engine::Log::Info("Dummy of FBAdSettingsBridgeSetAdvertiserTrackingEnabled() called.");
}

}  // namespace

// Tests run from the highest range down, so each needs only its lower bound: 64 gives "waiting", 0
// gives "loading" and kIdle gives "idle".
const char* AdService::SlotState(float timer) {
    if (timer > kQueuedLimit) return "ready";
    if (timer > 0) return "waiting";
    if (timer > -kQueuedLimit) return "loading";
    return "idle";
}

// ---- start-up --------------------------------------------------------------

Engine::Task AdService::CoStart(SystemService& service, Brindle::FirebaseWrapper& wrapper) {
    // The slot's initial 0 would count as loading and be polled; idle means nothing has been asked
    // for.
    rewarded.loadTimer = kIdle;
    systemService = &service;
    firebase = &wrapper;
    // Comes before the listener is added, so a button made here is wired up just like one from the
    // scene.
    EnsureEmergencyButton();
    if (auto* button = emergencyNextButton.Get())
        emergencyListener = button->OnClick().AddListener([this] { OnClickEmergencyNextButton(); });
    SetEmergencyButtonVisible(false);
    loadStateCheckTimer = checkLoadStateInterval;

    MediationSdk& sdk = MediationSdk::Current();
    while (!sdk.IsInitialized()) co_await Engine::NextFrame{};

    EnableFacebookAdvertiserTracking();
    // ManualUpdate returns early while the keys are null, so this line switches the frame work on.
    // The unit ids are filled in below without a suspension in between, so no frame sees the keys
    // without them.
    adKeys = AdKeys::Instantiate();
    interstitial.id = adKeys->MaxInterstitialAdUnitId();
    rewarded.id = adKeys->MaxRewardedAdUnitId();
    bannerId = adKeys->MaxBannerAdUnitId();

    // An empty unit id leaves its format unsubscribed; the same test guards each of the three
    // formats.
    if (!bannerId.empty()) {
        bannerRevenueSubscription = sdk.Banner().onAdRevenuePaid.Add(
            [this](const std::string&, const AdInfo& i) { OnRevenuePaid("banner", i.revenue); });
        // Started, not awaited: the banner may be held back for seconds, and the country and
        // consent results below must not wait for it.
        StartTask(CoStartBanner());
    }
    if (!interstitial.id.empty()) {
        Subscribe(interstitial);
        // The first load goes out on the next update.
        interstitial.loadTimer = 0.001f;
    }
    // No rewarded load is queued: the game asks for one (LoadRewarded).
    if (!rewarded.id.empty()) Subscribe(rewarded);

    // Country.
    const Sdk::Mediation::SdkConfiguration config = sdk.GetSdkConfiguration();
    std::string country = config.countryCode;
    // Upper case lets the search below match "cn" as well as "CN". The unsigned char parameter
    // matters because toupper is undefined for negative values other than EOF.
    std::transform(country.begin(), country.end(), country.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    isInChina = country.find("CN") != std::string::npos || country.find("CHN") != std::string::npos ||
                country.find("CHINA") != std::string::npos;
    Engine::Log::Info("CountryCode: {} isInChina={}", country, TrueFalse(isInChina));

    // Consent.
    needGdprDialog = false;
    // With consent already given the flag stays false, whatever dialog state the SDK reports.
    if (sdk.HasUserConsent()) co_return;
    needGdprDialog = config.consentDialogState == Sdk::Mediation::ConsentDialogState::Applies;
    Engine::Log::Info("ConsentDialogState: {}", Sdk::Mediation::ToString(config.consentDialogState));
}

void AdService::EnableFacebookAdvertiserTracking() {
    // An exception from the bridge is logged and goes no further, so CoStart carries on to the
    // keys and subscriptions.
    try {
        Engine::Log::Info("Call FBAdSettingsBridgeSetAdvertiserTrackingEnabled()");
        FBAdSettingsBridgeSetAdvertiserTrackingEnabled(false);
    } catch (const std::exception& e) {
        Engine::Log::Exception(e);
    }
}

void AdService::EnsureEmergencyButton() {
    // A button from the scene wins. ownEmergencyCanvas then stays empty, which is how OnDestroy
    // knows there is no canvas of ours to destroy.
    if (emergencyNextButton) return;
    // No button in the scene: one of our own, at the bottom centre above the
    // banner, on a canvas over the game and over the ad.
    Engine::GameObject& canvas = Sdk::Ui::MakeOverlayCanvas("EmergencyNextButton", kEmergencyCanvasOrder);
    ownEmergencyCanvas = &canvas;
    auto& rect = Sdk::Ui::MakeBox(canvas.GetTransform(), "Next", {0.5f, 0}, {420, 140}, {0, 330});
    emergencyNextButton = &Sdk::Ui::AddButton(rect, Engine::Color{0.98f, 0.55f, 0.2f, 1}, "Next \xE2\x96\xB6", 56,
                                              Engine::Color{1, 1, 1, 1});
}

void AdService::SetEmergencyButtonVisible(bool visible) {
    // The button can be gone before this service, for instance during scene teardown, so it is
    // looked up afresh on each call.
    if (auto* button = emergencyNextButton.Get()) button->GetGameObject().SetActive(visible);
}

bool AdService::EmergencyNextButtonVisible() const {
    auto* button = emergencyNextButton.Get();
    // Visible means active in the hierarchy: a button that is itself active under an inactive
    // parent does not count.
    return button && button->GetGameObject().ActiveInHierarchy();
}

std::optional<Engine::Rect> AdService::AdCloseButtonRect() const {
    if (auto* sdk = MediationSdk::Find(); sdk && sdk->AdOnScreen()) return sdk->AdCloseButtonRect();
    if (!EmergencyNextButtonVisible()) return std::nullopt;
    auto* rect = emergencyNextButton->GetGameObject().GetComponent<Engine::UI::RectTransform>();
    if (!rect) return std::nullopt;
    return Sdk::Ui::ScreenRect(*rect);
}

// ---- the frame -------------------------------------------------------------

void AdService::ManualUpdate() {
    if (!adKeys) return;
    const float dt = Engine::Time::UnscaledDeltaTime();

    // One countdown a frame: the interstitial's stands still while a
    // rewarded load is waiting or out.
    if (IsQueued(rewarded.loadTimer)) {
        // At 0 or below the request is already out, so there is nothing to count down, yet the
        // outer branch still holds the interstitial back until the rewarded slot becomes ready or
        // idle.
        if (rewarded.loadTimer > 0) {
            rewarded.loadTimer -= dt;
            // LoadInternal always replaces the timer, with 0 for a request sent or with a back-off
            // wait. With 0.001 left and a 0.016 s frame the timer reaches -0.015, and the load
            // goes out in this same frame.
            if (rewarded.loadTimer <= 0) LoadInternal(rewarded);
        }
    } else if (IsWaiting(interstitial.loadTimer)) {
        interstitial.loadTimer -= dt;
        if (interstitial.loadTimer <= 0) LoadInternal(interstitial);
    }

    loadStateCheckTimer -= dt;
    // This poll is what turns a loading slot ready; no load event does it. A loaded ad can
    // therefore go unnoticed for up to checkLoadStateInterval seconds, 1 by default.
    if (loadStateCheckTimer <= 0) {
        if (IsLoading(rewarded.loadTimer)) ReadyInternal(rewarded);
        if (IsLoading(interstitial.loadTimer)) ReadyInternal(interstitial);
        // Set to the full interval, not increased by it, so one long frame causes a single poll
        // and no burst of catch-up polls.
        loadStateCheckTimer = checkLoadStateInterval;
    }

    // HideBanner only raises the flag; the SDK call is made here, once the keys and the banner id
    // exist. Clearing the flag makes it one call per request.
    if (bannerDisableRequested && !bannerId.empty()) {
        MediationSdk::Current().HideBanner(bannerId);
        bannerDisableRequested = false;
    }
}

// ---- loading ---------------------------------------------------------------

void AdService::Subscribe(Slot& slot) {
    // The events belong to a format, not to a unit id, and the handlers ignore the id they
    // receive. They capture this and the slot by reference, so they must be removed before the
    // service is destroyed.
    MediationSdk::FullScreenEvents& events = EventsOf(MediationSdk::Current(), slot.format);
    Slot::Subscriptions& subs = slot.subscriptions;
    subs.displayFailed = events.onAdDisplayFailed.Add(
        [this, &slot](const std::string&, const ErrorInfo&, const AdInfo&) { OnDisplayFailed(slot); });
    subs.hidden = events.onAdHidden.Add([this, &slot](const std::string&, const AdInfo& i) { OnHidden(slot, i); });
    subs.revenuePaid =
        events.onAdRevenuePaid.Add([this, &slot](const std::string&, const AdInfo& i) { OnRevenuePaid(slot, i); });
    subs.loadFailed =
        events.onAdLoadFailed.Add([this, &slot](const std::string&, const ErrorInfo&) { OnLoadFailed(slot); });
    // The interstitial counts clicks for its "br_ad_hidden" event, and its first load releases the
    // banner in CoStartBanner.
    if (slot.format == AdFormat::Interstitial) {
        subs.clicked = events.onAdClicked.Add([this](const std::string&, const AdInfo&) { ++interstitialClickCount; });
        subs.loadedOnce = events.onAdLoaded.Add([this](const std::string&, const AdInfo&) { OnInterstitialLoadedOnce(); });
    } else {
        // QueueAfterShow reads this flag when the ad goes, to decide whether another rewarded ad
        // should be loaded.
        subs.rewardReceived = events.onAdReceivedReward.Add(
            [this](const std::string&, const Reward&, const AdInfo&) { lastRewardedReceived = true; });
    }
}

void AdService::Unsubscribe(Slot& slot) {
    // Find may return null, as when the SDK is gone before this service at shutdown; the stored
    // ids are cleared below either way.
    if (auto* sdk = MediationSdk::Find()) {
        MediationSdk::FullScreenEvents& events = EventsOf(*sdk, slot.format);
        const Slot::Subscriptions& subs = slot.subscriptions;
        events.onAdDisplayFailed.Remove(subs.displayFailed);
        events.onAdHidden.Remove(subs.hidden);
        events.onAdRevenuePaid.Remove(subs.revenuePaid);
        events.onAdLoadFailed.Remove(subs.loadFailed);
        events.onAdClicked.Remove(subs.clicked);
        events.onAdLoaded.Remove(subs.loadedOnce);
        events.onAdReceivedReward.Remove(subs.rewardReceived);
    }
    slot.subscriptions = {};
}

void AdService::LoadInternal(Slot& slot) {
    // Checked before the SDK is called, so no request is sent while offline. The count goes from 0
    // to 1 in OnLoadFailed, which gives 2^1 = 2 seconds each time.
    if (Engine::Application::Current().InternetReachability() == Engine::NetworkReachability::NotReachable) {
        // Offline counts as a first failure: a retry every 2 s, and the
        // back-off starts anew once the network is back.
        slot.loadFailCount = 0;
        OnLoadFailed(slot);
        return;
    }
    MediationSdk& sdk = MediationSdk::Current();
    if (slot.format == AdFormat::Interstitial) sdk.LoadInterstitial(slot.id);
    else sdk.LoadRewardedAd(slot.id);
    // Zero lies in the loading range: the countdown stops and the poll in ManualUpdate takes over
    // until the ad is ready or OnLoadFailed sets a wait.
    slot.loadTimer = 0;
    Engine::Log::Info("Load{}", slot.name);
}

void AdService::OnLoadFailed(Slot& slot) {
    const int n = ++slot.loadFailCount;
    // The first failure waits 2 s, the third 8 s, and the sixth and all later ones 64 s. Only the
    // exponent is capped; the count itself keeps growing for the log and the inspection getter. A
    // positive timer puts the slot back in the waiting state, so ManualUpdate retries by itself.
    slot.loadTimer = std::pow(2.0f, static_cast<float>(std::min(n, 6)));
    Engine::Log::Info("{} Load Failed: {} t={}", slot.name, n, General(slot.loadTimer));
}

bool AdService::ReadyInternal(Slot& slot) {
    if (slot.id.empty()) return false;
    const MediationSdk& sdk = MediationSdk::Current();
    const bool ready = slot.format == AdFormat::Interstitial ? sdk.IsInterstitialReady(slot.id)
                                                             : sdk.IsRewardedAdReady(slot.id);
    // The timer is left as it was, so a loading slot is simply asked about again at the next poll.
    if (!ready) return false;
    // A success ends the row of failures; the next one waits 2 s again.
    slot.loadFailCount = 0;
    slot.loadTimer = kReady;
    return true;
}

void AdService::LoadRewarded() {
    // A slot that is loading or ready is left alone, which avoids a second request or losing track
    // of a loaded ad. An idle or waiting slot gets a tiny positive timer, and ManualUpdate sends
    // the request.
    const bool loading = IsLoading(rewarded.loadTimer);
    const bool ready = IsReady(rewarded);
    Engine::Log::Info("LoadRewarded: {} {} T={}", TrueFalse(loading), TrueFalse(ready), General(rewarded.loadTimer));
    // Also cuts a back-off wait short.
    if (!ready && !loading) rewarded.loadTimer = 0.001f;
}

void AdService::OnInterstitialLoadedOnce() {
    // Removes its own subscription, since only the first load matters: it sets the flag that ends
    // the wait in CoStartBanner.
    if (auto* sdk = MediationSdk::Find()) sdk->Interstitial().onAdLoaded.Remove(interstitial.subscriptions.loadedOnce);
    interstitial.subscriptions.loadedOnce = 0;
    firstInterstitialLoaded = true;
}

// ---- banner ----------------------------------------------------------------

void AdService::HideBanner() { bannerDisableRequested = true; }

Engine::Task AdService::CoStartBanner() {
    if (bannerId.empty()) co_return;
    // The phone build holds the banner back while start-up is slow: until the
    // first interstitial has loaded, or about 5 s worth of frames at the
    // target rate, stretched while frames over 50 ms keep coming.
    int spikes = 0;
    // Two clocks run here: timer adds up real time and closes a window after about a second, while
    // remaining loses one target frame's length per frame, however long that frame took.
    float timer = 0;
    float remaining = 5;
    const int target = Engine::Time::TargetFrameRate();
    // A target of 0 or below sets no rate, so 60 is assumed. At 60 the wait is about 300 frames,
    // which takes 10 s of real time if the game only reaches 30 frames a second.
    const float frameSeconds = 1.0f / static_cast<float>(target > 0 ? target : 60);
    while (!firstInterstitialLoaded && remaining > 0) {
        co_await Engine::NextFrame{};
        const float dt = Engine::Time::UnscaledDeltaTime();
        // A long frame counts once for each whole 50 ms in it: 0.12 s adds 2.
        if (dt > 0.05f) spikes += static_cast<int>(dt / 0.05f);
        timer += dt;
        remaining -= frameSeconds;
        if (timer > 1) {
            // Two spikes in a window lift the rest of the wait back to 3 s. Slow windows in a row
            // can repeat this without limit, until the first interstitial loads.
            if (remaining < 3 && spikes >= 2) remaining = 3;
            spikes = 0;
            timer = 0;
        }
    }
    MediationSdk& sdk = MediationSdk::Current();
    sdk.CreateBanner(bannerId, Sdk::Mediation::BannerPosition::BottomCenter);
    sdk.SetBannerBackgroundColor(bannerId, Engine::Color{1, 1, 1, 0.8f});
    // The banner is shown from its first load event, not here.
    bannerLoadedOnceSubscription =
        sdk.Banner().onAdLoaded.Add([this](const std::string&, const AdInfo&) { OnBannerLoadedOnce(); });
}

void AdService::OnBannerLoadedOnce() {
    MediationSdk& sdk = MediationSdk::Current();
    // One use only: later banner loads do not call ShowBanner again, so they do not bring back a
    // banner hidden in the meantime.
    sdk.Banner().onAdLoaded.Remove(bannerLoadedOnceSubscription);
    bannerLoadedOnceSubscription = 0;
    sdk.ShowBanner(bannerId);
}

void AdService::ShowMediationDebugger() { MediationSdk::Current().ShowMediationDebugger(); }

// ---- teardown --------------------------------------------------------------

void AdService::Unsubscribe() {
    Unsubscribe(interstitial);
    Unsubscribe(rewarded);
    if (auto* sdk = MediationSdk::Find()) {
        sdk->Banner().onAdRevenuePaid.Remove(bannerRevenueSubscription);
        sdk->Banner().onAdLoaded.Remove(bannerLoadedOnceSubscription);
    }
    // Zero stands for no subscription, as in the slots.
    bannerRevenueSubscription = bannerLoadedOnceSubscription = 0;
}

void AdService::OnDestroy() {
    // The SDK's handlers hold a pointer to this service, so they go first.
    Unsubscribe();
    // A button from the scene can outlive this service, and its listener captures this.
    if (auto* button = emergencyNextButton.Get(); button && emergencyListener) button->OnClick().RemoveListener(emergencyListener);
    // Set only when EnsureEmergencyButton made the canvas; a scene's own button is left in place.
    if (auto* canvas = ownEmergencyCanvas.Get()) Engine::Object::Destroy(canvas);
}

}  // namespace Brindle::HyperCasual
