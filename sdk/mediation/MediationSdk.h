#pragma once
// The ad mediation SDK stand-in: initialization with the SDK key, the
// configuration it reports (country, consent dialog state), user consent and
// the consent platform, interstitial and rewarded ads (load, is-ready, show),
// the banner at the bottom centre and the mediation debugger. Loads take a
// drawn latency and are filled by a seeded fill rate; a shown ad is a real
// full-screen card over the game (AdCard), the banner a strip at the bottom.
//
// One per runtime (an engine system). Every callback is delivered on the main
// thread during frame step 1, never inside the call that caused it, the way
// the real SDK posts its callbacks to the game's main loop. Every call and
// callback is written to the SDK journal ("ads"); keys and ad unit ids are
// never written in the clear.
//
//   auto& sdk = MediationSdk::Current();
//   sdk.Interstitial().onAdLoaded.Add([](const std::string& id, const AdInfo& info) { ... });
//   sdk.SetSdkKey(key);
//   sdk.InitializeSdk();

#include "sdk/mediation/SdkEvent.h"
#include "sdk/mediation/MediationSettings.h"
#include "sdk/mediation/MediationTypes.h"

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Sdk {
class Journal;
}

namespace Sdk::Mediation {

class AdCard;
class BannerView;
class DebuggerView;

enum class BannerPosition : int32_t { TopCenter = 0,
                                      BottomCenter = 1 };

class MediationSdk : public Engine::EngineSystem {
public:
    using AdCallback = SdkEvent<const std::string&, const AdInfo&>;
    using ErrorCallback = SdkEvent<const std::string&, const ErrorInfo&>;
    using DisplayErrorCallback = SdkEvent<const std::string&, const ErrorInfo&, const AdInfo&>;
    using RewardCallback = SdkEvent<const std::string&, const Reward&, const AdInfo&>;

    // The callbacks of one full-screen format.
    struct FullScreenEvents {
        AdCallback onAdLoaded;
        ErrorCallback onAdLoadFailed;
        AdCallback onAdDisplayed;
        DisplayErrorCallback onAdDisplayFailed;
        AdCallback onAdClicked;
        AdCallback onAdHidden;
        AdCallback onAdRevenuePaid;
        RewardCallback onAdReceivedReward;  // rewarded ads only
    };
    struct BannerEvents {
        AdCallback onAdLoaded;
        ErrorCallback onAdLoadFailed;
        AdCallback onAdClicked;
        AdCallback onAdRevenuePaid;
    };

    // The consent platform the SDK integrates.
    class CmpService {
    public:
        explicit CmpService(MediationSdk& sdk) : _sdk(sdk) {}
        bool HasSupportedCmp() const;
        // The consent flow for a user who has used the app before; the
        // callback gets the error, or nothing when the flow completed.
        void ShowCmpForExistingUser(std::function<void(const std::optional<CmpError>&)> onCompleted);

    private:
        MediationSdk& _sdk;
    };

    // Takes the journal lines in place of the "ads" journal file (tests).
    using JournalSink = std::function<void(std::string_view operation, Engine::Json fields)>;

    MediationSdk();
    ~MediationSdk() override;

    // The current runtime's SDK (made on first use); Find does not make one.
    static MediationSdk& Current();
    static MediationSdk* Find();

    // Simulation parameters; switches changed here take effect from the next request.
    void Configure(const MediationSettings& settings);
    MediationSettings& Settings() { return _settings; }
    void SetJournal(JournalSink sink) { _journal = std::move(sink); }

    // Start-up.
    SdkEvent<const SdkConfiguration&> onSdkInitialized;
    void SetSdkKey(std::string key);
    void InitializeSdk();
    bool IsInitialized() const { return _initialized; }
    SdkConfiguration GetSdkConfiguration() const;

    // Consent.
    void SetHasUserConsent(bool consent);
    bool HasUserConsent() const { return _hasUserConsent; }
    CmpService& GetCmpService() { return _cmp; }

    // Interstitials.
    FullScreenEvents& Interstitial() { return _interstitialEvents; }
    void LoadInterstitial(const std::string& adUnitId);
    bool IsInterstitialReady(const std::string& adUnitId) const;
    void ShowInterstitial(const std::string& adUnitId);

    // Rewarded ads.
    FullScreenEvents& Rewarded() { return _rewardedEvents; }
    void LoadRewardedAd(const std::string& adUnitId);
    bool IsRewardedAdReady(const std::string& adUnitId) const;
    void ShowRewardedAd(const std::string& adUnitId);

    // The banner: created once, loads itself, shows when asked.
    BannerEvents& Banner() { return _bannerEvents; }
    void CreateBanner(const std::string& adUnitId, BannerPosition position);
    void SetBannerBackgroundColor(const std::string& adUnitId, const Engine::Color& color);
    void ShowBanner(const std::string& adUnitId);
    void HideBanner(const std::string& adUnitId);

    void ShowMediationDebugger();

    // Inspection: what a player would see, for tests, bots and the overlays.
    bool AdOnScreen() const { return _card != nullptr; }
    std::optional<Engine::Rect> AdCloseButtonRect() const;
    std::optional<Engine::Rect> AdCardRect() const;
    bool BannerVisible() const;
    std::optional<Engine::Rect> BannerRect() const;
    bool DebuggerVisible() const { return _debugger != nullptr; }
    std::optional<Engine::Rect> DebuggerCloseButtonRect() const;
    void CloseMediationDebugger();
    int ClickCount() const { return _clicks; }
    int ImpressionCount() const { return _impressions; }
    // Load state of an ad unit for the overlays: "none", "loading", "ready", "showing".
    const char* UnitStateName(const std::string& adUnitId) const;

    // Frame step 1: advances the simulation and delivers what is due.
    void PollEvents() override;

private:
    enum class UnitState : int32_t { Idle = 0,
                                     Loading = 1,
                                     Ready = 2,
                                     Showing = 3 };
    struct Unit {
        std::string id;
        AdFormat format = AdFormat::Interstitial;
        UnitState state = UnitState::Idle;
        AdInfo ad;
        size_t advertiser = 0;
        bool bannerCreated = false;
        bool bannerShown = false;
        double nextBannerImpression = 0;
    };
    struct Pending {
        double due;
        uint64_t order;
        std::function<void()> deliver;
    };

    Unit& UnitFor(const std::string& adUnitId, AdFormat format);
    const Unit* FindUnit(const std::string& adUnitId) const;
    void Load(const std::string& adUnitId, AdFormat format);
    void Show(const std::string& adUnitId, AdFormat format);
    void CloseAd();
    void FinishAd();
    void Schedule(double delay, std::function<void()> deliver);
    void Deliver();
    void LoadBanner();
    void AdvanceBanner();
    void RefreshDebugger();
    FullScreenEvents& EventsOf(AdFormat format);
    AdInfo MakeAdInfo(const Unit& unit);
    double DrawRevenue();
    float DrawLatency();
    void Write(std::string_view operation, Engine::Json fields);
    static std::string MaskId(const std::string& id);

    MediationSettings _settings;
    JournalSink _journal;
    std::unique_ptr<Journal> _file;  // the "ads" journal, opened at the first line
    std::mt19937 _rng;
    CmpService _cmp;
    double _now = 0;
    uint64_t _order = 0;
    std::vector<Pending> _pending;
    std::vector<Pending> _due;  // scratch for Deliver

    std::string _sdkKey;
    bool _initializing = false;
    bool _initialized = false;
    bool _hasUserConsent = false;
    std::vector<std::unique_ptr<Unit>> _units;

    FullScreenEvents _interstitialEvents;
    FullScreenEvents _rewardedEvents;
    BannerEvents _bannerEvents;

    std::unique_ptr<AdCard> _card;
    std::string _cardUnit;
    AdInfo _cardAd;
    bool _cardRevenuePaid = false;
    bool _rewardGranted = false;
    bool _closeRequested = false;
    std::unique_ptr<BannerView> _banner;
    std::string _bannerUnit;
    std::unique_ptr<DebuggerView> _debugger;
    bool _debuggerCloseRequested = false;
    int _clicks = 0;
    int _impressions = 0;
};

}  // namespace Sdk::Mediation
