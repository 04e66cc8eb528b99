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

// Stands in for the audience-network bridge of the phone build, which is a
// logging stub on this platform as well.
void FBAdSettingsBridgeSetAdvertiserTrackingEnabled(bool) {
    Engine::Log::Info("Dummy of FBAdSettingsBridgeSetAdvertiserTrackingEnabled() called.");
}

}  // namespace

const char* AdService::SlotState(float timer) {
    if (timer > kQueuedLimit) return "ready";
    if (timer > 0) return "waiting";
    if (timer > -kQueuedLimit) return "loading";
    return "idle";
}

std::string AdService::InterstitialId() const { return _interstitialId; }
std::string AdService::RewardedId() const { return _rewardedId; }
std::string AdService::BannerId() const { return _bannerId; }

// ---- start-up --------------------------------------------------------------

Engine::Task AdService::CoStart(SystemService& service, Brindle::FirebaseWrapper& wrapper) {
    rewardedLoadTimer = kIdle;
    systemService = &service;
    firebase = &wrapper;
    EnsureEmergencyButton();
    if (auto* button = emergencyNextButton.Get())
        _emergencyListener = button->OnClick().AddListener([this] { OnClickEmergencyNextButton(); });
    SetEmergencyButtonVisible(false);
    loadStateCheckTimer = checkLoadStateInterval;

    MediationSdk& sdk = MediationSdk::Current();
    while (!sdk.IsInitialized()) co_await Engine::NextFrame{};

    EnableFacebookAdvertiserTracking();
    adKeys = AdKeys::Instantiate();
    _interstitialId = adKeys->MaxInterstitialAdUnitId();
    _rewardedId = adKeys->MaxRewardedAdUnitId();
    _bannerId = adKeys->MaxBannerAdUnitId();

    if (!_bannerId.empty()) {
        _subs.bannerRevenue = sdk.Banner().onAdRevenuePaid.Add(
            [this](const std::string& u, const AdInfo& i) { OnBannerRevenuePaid(u, i); });
        StartTask(CoStartBanner());
    }

    if (!_interstitialId.empty()) {
        auto& e = sdk.Interstitial();
        _subs.interDisplayFailed = e.onAdDisplayFailed.Add(
            [this](const std::string& u, const ErrorInfo& err, const AdInfo& i) { OnInterstitialDisplayFailed(u, err, i); });
        _subs.interHidden = e.onAdHidden.Add([this](const std::string& u, const AdInfo& i) { OnInterstitialHidden(u, i); });
        _subs.interRevenue =
            e.onAdRevenuePaid.Add([this](const std::string& u, const AdInfo& i) { OnInterstitialRevenuePaid(u, i); });
        _subs.interLoadFailed =
            e.onAdLoadFailed.Add([this](const std::string& u, const ErrorInfo& err) { OnInterstitialLoadFailed(u, err); });
        _subs.interClicked = e.onAdClicked.Add([this](const std::string& u, const AdInfo& i) { OnInterstitialClicked(u, i); });
        _subs.interLoadedOnce = e.onAdLoaded.Add([this](const std::string& u, const AdInfo& i) { OnInterstitialLoadedOnce(u, i); });
        interstitialLoadTimer = 0.001f;
    }

    if (!_rewardedId.empty()) {
        auto& e = sdk.Rewarded();
        _subs.rewardedDisplayFailed = e.onAdDisplayFailed.Add(
            [this](const std::string& u, const ErrorInfo& err, const AdInfo& i) { OnRewardedDisplayFailed(u, err, i); });
        _subs.rewardedHidden = e.onAdHidden.Add([this](const std::string& u, const AdInfo& i) { OnRewardedHidden(u, i); });
        _subs.rewardedRevenue =
            e.onAdRevenuePaid.Add([this](const std::string& u, const AdInfo& i) { OnRewardedRevenuePaid(u, i); });
        _subs.rewardedReceived = e.onAdReceivedReward.Add(
            [this](const std::string& u, const Reward& r, const AdInfo& i) { OnRewardedReceived(u, r, i); });
        _subs.rewardedLoadFailed =
            e.onAdLoadFailed.Add([this](const std::string& u, const ErrorInfo& err) { OnRewardedLoadFailed(u, err); });
    }

    // Country.
    const Sdk::Mediation::SdkConfiguration config = sdk.GetSdkConfiguration();
    std::string country = config.countryCode;
    std::transform(country.begin(), country.end(), country.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    _isInChina = country.find("CN") != std::string::npos || country.find("CHN") != std::string::npos ||
                 country.find("CHINA") != std::string::npos;
    Engine::Log::Info("CountryCode: {} isInChina={}", country, TrueFalse(_isInChina));

    // Consent.
    _needGdprDialog = false;
    if (sdk.HasUserConsent()) co_return;
    _needGdprDialog = config.consentDialogState == Sdk::Mediation::ConsentDialogState::Applies;
    Engine::Log::Info("ConsentDialogState: {}", Sdk::Mediation::ToString(config.consentDialogState));
}

void AdService::EnableFacebookAdvertiserTracking() {
    try {
        Engine::Log::Info("Call FBAdSettingsBridgeSetAdvertiserTrackingEnabled()");
        FBAdSettingsBridgeSetAdvertiserTrackingEnabled(false);
    } catch (const std::exception& e) {
        Engine::Log::Exception(e);
    }
}

void AdService::EnsureEmergencyButton() {
    if (emergencyNextButton) return;
    // No button in the scene: one of our own, at the bottom centre above the
    // banner, on a canvas over the game and over the ad.
    Engine::GameObject& canvas = Sdk::Ui::MakeOverlayCanvas("EmergencyNextButton", kEmergencyCanvasOrder);
    _ownEmergencyCanvas = &canvas;
    auto& rect = Sdk::Ui::MakeBox(canvas.GetTransform(), "Next", {0.5f, 0}, {420, 140}, {0, 330});
    emergencyNextButton = &Sdk::Ui::AddButton(rect, Engine::Color{0.98f, 0.55f, 0.2f, 1}, "Next \xE2\x96\xB6", 56,
                                              Engine::Color{1, 1, 1, 1});
}

void AdService::SetEmergencyButtonVisible(bool visible) {
    if (auto* button = emergencyNextButton.Get()) button->GetGameObject().SetActive(visible);
}

bool AdService::EmergencyNextButtonVisible() const {
    auto* button = emergencyNextButton.Get();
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

    if (IsQueued(rewardedLoadTimer)) {
        if (rewardedLoadTimer > 0) {
            rewardedLoadTimer -= dt;
            if (rewardedLoadTimer <= 0) LoadRewardedInternal();
        }
    } else if (IsWaiting(interstitialLoadTimer)) {
        interstitialLoadTimer -= dt;
        if (interstitialLoadTimer <= 0) LoadInterstitialInternal();
    }

    loadStateCheckTimer -= dt;
    if (loadStateCheckTimer <= 0) {
        if (IsLoading(rewardedLoadTimer)) RewardedReadyInternal();
        if (IsLoading(interstitialLoadTimer)) InterstitialReadyInternal();
        loadStateCheckTimer = checkLoadStateInterval;
    }

    if (bannerDisableRequested && !_bannerId.empty()) {
        MediationSdk::Current().HideBanner(_bannerId);
        bannerDisableRequested = false;
    }
}

// ---- loading ---------------------------------------------------------------

void AdService::LoadInterstitialInternal() {
    if (Engine::Application::Current().InternetReachability() == Engine::NetworkReachability::NotReachable) {
        interstitialLoadFailCount = 0;
        OnInterstitialLoadFailed(_interstitialId, ErrorInfo{});
        return;
    }
    MediationSdk::Current().LoadInterstitial(_interstitialId);
    interstitialLoadTimer = 0;
    Engine::Log::Info("LoadInterstitial");
}

void AdService::LoadRewardedInternal() {
    if (Engine::Application::Current().InternetReachability() == Engine::NetworkReachability::NotReachable) {
        rewardedLoadFailCount = 0;
        OnRewardedLoadFailed(_rewardedId, ErrorInfo{});
        return;
    }
    MediationSdk::Current().LoadRewardedAd(_rewardedId);
    rewardedLoadTimer = 0;
    Engine::Log::Info("LoadRewarded");
}

void AdService::OnInterstitialLoadFailed(const std::string&, const ErrorInfo&) {
    const int n = ++interstitialLoadFailCount;
    interstitialLoadTimer = std::pow(2.0f, static_cast<float>(std::min(n, 6)));
    Engine::Log::Info("Interstitial Load Failed: {} t={}", n, General(interstitialLoadTimer));
}

void AdService::OnRewardedLoadFailed(const std::string&, const ErrorInfo&) {
    const int n = ++rewardedLoadFailCount;
    rewardedLoadTimer = std::pow(2.0f, static_cast<float>(std::min(n, 6)));
    Engine::Log::Info("Rewarded Load Failed: {} t={}", n, General(rewardedLoadTimer));
}

bool AdService::InterstitialReadyInternal() {
    if (_interstitialId.empty() || !MediationSdk::Current().IsInterstitialReady(_interstitialId)) return false;
    interstitialLoadFailCount = 0;
    interstitialLoadTimer = kReady;
    return true;
}

bool AdService::RewardedReadyInternal() {
    if (_rewardedId.empty() || !MediationSdk::Current().IsRewardedAdReady(_rewardedId)) return false;
    rewardedLoadFailCount = 0;
    rewardedLoadTimer = kReady;
    return true;
}

void AdService::LoadRewarded() {
    const bool loading = IsLoading(rewardedLoadTimer);
    const bool ready = RewardedReady();
    Engine::Log::Info("LoadRewarded: {} {} T={}", TrueFalse(loading), TrueFalse(ready), General(rewardedLoadTimer));
    if (!ready && !loading) rewardedLoadTimer = 0.001f;
}

void AdService::OnInterstitialLoadedOnce(const std::string&, const AdInfo&) {
    if (auto* sdk = MediationSdk::Find()) sdk->Interstitial().onAdLoaded.Remove(_subs.interLoadedOnce);
    _subs.interLoadedOnce = 0;
    firstInterstitialLoaded = true;
}

// ---- banner ----------------------------------------------------------------

void AdService::HideBanner() { bannerDisableRequested = true; }

Engine::Task AdService::CoStartBanner() {
    if (_bannerId.empty()) co_return;
    // The phone build holds the banner back while start-up is slow: until the
    // first interstitial has loaded, or about 5 s worth of frames at the
    // target rate, stretched while frames over 50 ms keep coming.
    int spikes = 0;
    float timer = 0;
    float remaining = 5;
    const int target = Engine::Time::TargetFrameRate();
    const float frameSeconds = 1.0f / static_cast<float>(target > 0 ? target : 60);
    while (!firstInterstitialLoaded && remaining > 0) {
        co_await Engine::NextFrame{};
        const float dt = Engine::Time::UnscaledDeltaTime();
        if (dt > 0.05f) spikes += static_cast<int>(dt / 0.05f);
        timer += dt;
        remaining -= frameSeconds;
        if (timer > 1) {
            if (remaining < 3 && spikes >= 2) remaining = 3;
            spikes = 0;
            timer = 0;
        }
    }
    MediationSdk& sdk = MediationSdk::Current();
    sdk.CreateBanner(_bannerId, Sdk::Mediation::BannerPosition::BottomCenter);
    sdk.SetBannerBackgroundColor(_bannerId, Engine::Color{1, 1, 1, 0.8f});
    _subs.bannerLoadedOnce = sdk.Banner().onAdLoaded.Add([this](const std::string& u, const AdInfo& i) { OnBannerLoadedOnce(u, i); });
}

void AdService::OnBannerLoadedOnce(const std::string&, const AdInfo&) {
    MediationSdk& sdk = MediationSdk::Current();
    sdk.Banner().onAdLoaded.Remove(_subs.bannerLoadedOnce);
    _subs.bannerLoadedOnce = 0;
    sdk.ShowBanner(_bannerId);
}

void AdService::ShowMediationDebugger() { MediationSdk::Current().ShowMediationDebugger(); }

// ---- teardown --------------------------------------------------------------

void AdService::Unsubscribe() {
    if (auto* sdk = MediationSdk::Find()) {
        auto& i = sdk->Interstitial();
        i.onAdDisplayFailed.Remove(_subs.interDisplayFailed);
        i.onAdHidden.Remove(_subs.interHidden);
        i.onAdRevenuePaid.Remove(_subs.interRevenue);
        i.onAdLoadFailed.Remove(_subs.interLoadFailed);
        i.onAdClicked.Remove(_subs.interClicked);
        i.onAdLoaded.Remove(_subs.interLoadedOnce);
        auto& r = sdk->Rewarded();
        r.onAdDisplayFailed.Remove(_subs.rewardedDisplayFailed);
        r.onAdHidden.Remove(_subs.rewardedHidden);
        r.onAdRevenuePaid.Remove(_subs.rewardedRevenue);
        r.onAdReceivedReward.Remove(_subs.rewardedReceived);
        r.onAdLoadFailed.Remove(_subs.rewardedLoadFailed);
        sdk->Banner().onAdRevenuePaid.Remove(_subs.bannerRevenue);
        sdk->Banner().onAdLoaded.Remove(_subs.bannerLoadedOnce);
    }
    _subs = {};
}

void AdService::OnDestroy() {
    Unsubscribe();
    if (auto* button = emergencyNextButton.Get(); button && _emergencyListener) button->OnClick().RemoveListener(_emergencyListener);
    if (auto* canvas = _ownEmergencyCanvas.Get()) Engine::Object::Destroy(canvas);
}

}  // namespace Brindle::HyperCasual
