/*
 * Simulates an ad mediation SDK: calls write a journal line, change the state of an ad unit and
 * queue their callbacks, which PollEvents delivers once its clock reaches their due time. A
 * full-screen unit goes from Idle through Loading and Ready to Showing and back to Idle, with one
 * card on screen at a time, described by the _card fields. The banner loads and refreshes itself.
 * A key must be set and InitializeSdk must have completed before loads can succeed. Latency, fill,
 * advertiser and revenue share one generator, so the order of draws is part of the behaviour.
 */
#include "sdk/mediation/MediationSdk.h"

#include "sdk/mediation/AdCard.h"
#include "sdk/mediation/AdCreative.h"
#include "sdk/mediation/BannerView.h"
#include "sdk/mediation/DebuggerView.h"

#include "sdk/common/Journal.h"
#include "sdk/common/SimulatorSettings.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace Sdk::Mediation {

using Engine::Json;

// The return after the switch covers values outside the enumeration.
const char* ToString(ConsentDialogState state) {
    switch (state) {
        case ConsentDialogState::Unknown: return "Unknown";
        case ConsentDialogState::Applies: return "Applies";
        case ConsentDialogState::DoesNotApply: return "DoesNotApply";
    }
    return "Unknown";
}

// These strings also become AdInfo::adFormat, so game code receives them along with the journal
// and the debugger.
const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "INTER";
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::Banner: return "BANNER";
    }
    return "";
}

namespace {

bool Reachable() {
    return Engine::Application::Current().InternetReachability() != Engine::NetworkReachability::NotReachable;
}

// Takes the masked id separately and leaves out info.adUnitIdentifier, which holds the full one.
Json AdInfoJson(const AdInfo& info, const std::string& maskedUnit) {
    return Json{{"adUnit", maskedUnit},
                {"format", info.adFormat},
                {"network", info.networkName},
                {"creative", info.creativeIdentifier},
                {"revenue", info.revenue}};
}

}  // namespace

// ---- consent platform ------------------------------------------------------

bool MediationSdk::CmpService::HasSupportedCmp() const { return _sdk._settings.consentPlatformSupported; }

// The answer comes through the queue even when it is an immediate error, so onCompleted does not
// run inside this call.
void MediationSdk::CmpService::ShowCmpForExistingUser(std::function<void(const std::optional<CmpError>&)> onCompleted) {
    const bool supported = HasSupportedCmp();
    _sdk.Write("showCmpForExistingUser", Json{{"supported", supported}});
    _sdk.Schedule(supported ? 0.5 : 0.0, [this, supported, done = std::move(onCompleted)] {
        std::optional<CmpError> error;
        if (!supported)
            error = CmpError{1, "The consent flow cannot be shown: no supported consent platform is integrated.", 0,
                             "no consent platform"};
        _sdk.Write("onCmpCompleted", error ? Json{{"error", error->message}} : Json::object());
        if (done) done(error);
    });
}

// ---- set-up ----------------------------------------------------------------

MediationSdk::MediationSdk() : _rng(SimulatorSettings::Random("mediation")), _cmp(*this) {
    Configure(SimulatorSettings::Section<MediationSettings>("mediation"));
}

// Defined where the card, banner and debugger classes are complete, as deleting them requires.
MediationSdk::~MediationSdk() = default;

MediationSdk& MediationSdk::Current() { return Engine::Runtime::Current().System<MediationSdk>(); }

// Checks for a runtime first, so it can be asked outside one and gives null there.
MediationSdk* MediationSdk::Find() {
    return Engine::Runtime::HasCurrent() ? Engine::Runtime::Current().FindSystem<MediationSdk>() : nullptr;
}

// Also resets the user's consent to the configured value, overwriting what SetHasUserConsent
// stored before.
void MediationSdk::Configure(const MediationSettings& settings) {
    _settings = settings;
    _hasUserConsent = settings.hasUserConsent;
}

void MediationSdk::SetSdkKey(std::string key) {
    // The journal gets the key's length, not the key, and takes it before the move below empties
    // the string.
    Write("setSdkKey", Json{{"keyLength", key.size()}});
    _sdkKey = std::move(key);
}

void MediationSdk::InitializeSdk() {
    Write("initializeSdk", Json{{"keySet", !_sdkKey.empty()}});
    // A second call while initialization is running or after it has finished is journaled but
    // starts nothing, so onSdkInitialized is queued once.
    if (_initializing || _initialized) return;
    if (_sdkKey.empty()) {
        Engine::Log::Error("MediationSdk: no SDK key was set; initialization does not start");
        return;
    }
    _initializing = true;
    // _initializing stays true here, so later calls return early as well and the SDK remains
    // uninitialized.
    if (_settings.initNeverCompletes) return;
    Schedule(_settings.initDelay, [this] {
        // Both flags change before the event, so a handler can load ads straight away.
        _initializing = false;
        _initialized = true;
        const SdkConfiguration config = GetSdkConfiguration();
        Write("onSdkInitialized", Json{{"countryCode", config.countryCode},
                                       {"consentDialogState", ToString(config.consentDialogState)}});
        onSdkInitialized.Invoke(config);
    });
}

SdkConfiguration MediationSdk::GetSdkConfiguration() const {
    SdkConfiguration c;
    c.countryCode = _settings.countryCode;
    const int32_t state = _settings.consentDialogState;
    // The setting is a plain integer; one outside 0 to 2, such as 7, is reported as Unknown rather
    // than cast to a value the enumeration lacks.
    c.consentDialogState = state >= 0 && state <= 2 ? static_cast<ConsentDialogState>(state) : ConsentDialogState::Unknown;
    c.isSuccessfullyInitialized = _initialized;
    return c;
}

void MediationSdk::SetHasUserConsent(bool consent) {
    Write("setHasUserConsent", Json{{"consent", consent}});
    _hasUserConsent = consent;
}

// ---- full-screen ads -------------------------------------------------------

void MediationSdk::LoadInterstitial(const std::string& adUnitId) { Load(adUnitId, AdFormat::Interstitial); }
void MediationSdk::LoadRewardedAd(const std::string& adUnitId) { Load(adUnitId, AdFormat::Rewarded); }
void MediationSdk::ShowInterstitial(const std::string& adUnitId) { Show(adUnitId, AdFormat::Interstitial); }
void MediationSdk::ShowRewardedAd(const std::string& adUnitId) { Show(adUnitId, AdFormat::Rewarded); }

bool MediationSdk::IsInterstitialReady(const std::string& adUnitId) const {
    const Unit* u = FindUnit(adUnitId);
    return u && u->format == AdFormat::Interstitial && u->state == UnitState::Ready;
}

bool MediationSdk::IsRewardedAdReady(const std::string& adUnitId) const {
    const Unit* u = FindUnit(adUnitId);
    return u && u->format == AdFormat::Rewarded && u->state == UnitState::Ready;
}

// The reference is to a member, which lets queued callbacks capture it beyond the call. Banner
// events are kept apart in _bannerEvents and do not come through here.
MediationSdk::FullScreenEvents& MediationSdk::EventsOf(AdFormat format) {
    return format == AdFormat::Rewarded ? _rewardedEvents : _interstitialEvents;
}

// Rejects, ignores or starts a load. A rejected one reports failure through the queue, an ignored
// one leaves only a journal line, and a started one is decided after the drawn latency.
void MediationSdk::Load(const std::string& adUnitId, AdFormat format) {
    const std::string masked = MaskId(adUnitId);
    Write(format == AdFormat::Rewarded ? "loadRewardedAd" : "loadInterstitial", Json{{"adUnit", masked}});
    FullScreenEvents& events = EventsOf(format);
    // Checked before UnitFor, so a rejected request creates no unit.
    if (!_initialized || adUnitId.empty()) {
        const ErrorInfo error{ErrorCode::Unspecified,
                              adUnitId.empty() ? "No ad unit id was given." : "The SDK is not initialized yet."};
        Schedule(0, [this, &events, adUnitId, masked, error] {
            Write("onAdLoadFailed", Json{{"adUnit", masked}, {"code", static_cast<int>(error.code)}, {"message", error.message}});
            events.onAdLoadFailed.Invoke(adUnitId, error);
        });
        return;
    }
    Unit& unit = UnitFor(adUnitId, format);
    // One load or ad per unit: a request while the unit is loading, ready or showing raises no
    // event.
    if (unit.state != UnitState::Idle) {
        Write("loadIgnored", Json{{"adUnit", masked}, {"state", UnitStateName(adUnitId)}});
        return;
    }
    unit.state = UnitState::Loading;
    // The unit is captured by reference, which holds because UnitFor allocates each one
    // separately; growth of the list does not move it.
    Schedule(DrawLatency(), [this, &unit, &events, masked] {
        if (unit.state != UnitState::Loading) return;
        std::optional<ErrorInfo> error;
        // Drawn before the reachability and fault checks, so going offline does not shift the
        // draws that follow.
        const float draw = std::uniform_real_distribution<float>(0.0f, 1.0f)(_rng);
        // Asked when the latency is over, not when the load was requested: a connection lost in
        // between fails the load. Otherwise, at a fill rate of 0.9, a draw of 0.95 means no fill
        // and 0.4 means filled.
        if (!Reachable())
            error = ErrorInfo{ErrorCode::NoNetwork, "No internet connection."};
        else if (_settings.loadsAlwaysFail || draw >= _settings.fillRate)
            error = ErrorInfo{ErrorCode::NoFill, "No fill."};
        if (error) {
            // Idle before the event, so a handler that loads again at once is not ignored.
            unit.state = UnitState::Idle;
            Write("onAdLoadFailed", Json{{"adUnit", masked}, {"code", static_cast<int>(error->code)}, {"message", error->message}});
            events.onAdLoadFailed.Invoke(unit.id, *error);
            return;
        }
        unit.state = UnitState::Ready;
        unit.ad = MakeAdInfo(unit);
        Write("onAdLoaded", AdInfoJson(unit.ad, masked));
        events.onAdLoaded.Invoke(unit.id, unit.ad);
    });
}

// Either queues onAdDisplayFailed or puts up the card. The _card fields are set here and read by
// PollEvents and CloseAd until the ad is gone.
void MediationSdk::Show(const std::string& adUnitId, AdFormat format) {
    const std::string masked = MaskId(adUnitId);
    Write(format == AdFormat::Rewarded ? "showRewardedAd" : "showInterstitial", Json{{"adUnit", masked}});
    FullScreenEvents& events = EventsOf(format);
    Unit* unit = const_cast<Unit*>(FindUnit(adUnitId));
    const bool ready = unit && unit->format == format && unit->state == UnitState::Ready;

    std::optional<ErrorInfo> error;
    // The order decides the report: a card already on screen wins over a missing ad, and the
    // display fault applies only to an ad that could otherwise be shown.
    if (_card)
        error = ErrorInfo{ErrorCode::DisplayFailed, "Another ad is already on screen."};
    else if (!ready)
        error = ErrorInfo{ErrorCode::AdNotReady, "No ad is ready for this ad unit."};
    else if (_settings.displayFails)
        error = ErrorInfo{ErrorCode::DisplayFailed, "The ad could not be displayed."};
    if (error) {
        // Without a ready ad the info is blank except for the unit id set on the next line.
        AdInfo info = ready ? unit->ad : AdInfo{};
        info.adUnitIdentifier = adUnitId;
        // When another card was in the way, the unit stays Ready and its ad can be shown later.
        if (ready && !_card) unit->state = UnitState::Idle;  // a failed display uses the loaded ad up
        Schedule(0, [this, &events, adUnitId, masked, e = *error, info] {
            Write("onAdDisplayFailed", Json{{"adUnit", masked}, {"code", static_cast<int>(e.code)}, {"message", e.message}});
            events.onAdDisplayFailed.Invoke(adUnitId, e, info);
        });
        return;
    }

    unit->state = UnitState::Showing;
    // Copies of the unit's id and ad, so that the click, reward and close reports keep describing
    // the ad that was shown.
    _cardUnit = adUnitId;
    _cardAd = unit->ad;
    _cardRevenuePaid = false;
    _rewardGranted = false;
    _closeRequested = false;
    ++_impressions;
    AdCard::Handlers handlers;
    handlers.onClick = [this, format, masked] {
        ++_clicks;
        Write("adClicked", Json{{"adUnit", masked}});
        // The unit and ad are captured by value: the event arrives later, when the _card fields
        // may already belong to another ad.
        Schedule(0, [this, format, unitId = _cardUnit, info = _cardAd] { EventsOf(format).onAdClicked.Invoke(unitId, info); });
    };
    // Only sets a flag. Closing here would destroy the card while its own button callback is still
    // running; PollEvents does it instead.
    handlers.onClose = [this] { _closeRequested = true; };
    _card = std::make_unique<AdCard>(format, AdvertiserAt(unit->advertiser), _settings.closeDelay,
                                     _settings.rewardedDuration, std::move(handlers));
    Schedule(0, [this, &events, adUnitId, info = _cardAd, masked] {
        Write("onAdDisplayed", AdInfoJson(info, masked));
        events.onAdDisplayed.Invoke(adUnitId, info);
    });
    if (!_settings.revenueAfterClose) {
        // Marks the revenue as queued, not as delivered, so that CloseAd does not queue it again
        // even if the ad closes within the half second.
        _cardRevenuePaid = true;
        Schedule(0.5, [this, &events, adUnitId, info = _cardAd, masked] {
            Write("onAdRevenuePaid", AdInfoJson(info, masked));
            events.onAdRevenuePaid.Invoke(adUnitId, info);
        });
    }
}

// Removes the card, frees the unit and queues the final events. Does nothing when no ad is up.
void MediationSdk::CloseAd() {
    if (!_card) return;
    const AdFormat format = _card->Format();
    FullScreenEvents& events = EventsOf(format);
    const std::string masked = MaskId(_cardUnit);
    // Written before the reset below, since it still needs the card's elapsed time.
    Write("adClosed", Json{{"adUnit", masked}, {"seconds", _card->Elapsed()}, {"rewarded", _rewardGranted}});
    _card.reset();
    // Idle before onAdHidden is delivered, so its handler can load the next ad for the same unit.
    if (Unit* unit = const_cast<Unit*>(FindUnit(_cardUnit))) unit->state = UnitState::Idle;
    // With this fault the card still disappears and the unit is freed, but the game is not told
    // through onAdHidden.
    if (_settings.adNeverEnds) {
        Write("hiddenNotReported", Json{{"adUnit", masked}});
    } else {
        Schedule(0, [this, &events, unitId = _cardUnit, info = _cardAd, masked] {
            Write("onAdHidden", AdInfoJson(info, masked));
            events.onAdHidden.Invoke(unitId, info);
        });
    }
    // True only when Show left the payment to this point because of revenueAfterClose; it then
    // follows 0.2 s after the close, later than onAdHidden.
    if (!_cardRevenuePaid) {
        _cardRevenuePaid = true;
        Schedule(0.2, [this, &events, unitId = _cardUnit, info = _cardAd, masked] {
            Write("onAdRevenuePaid", AdInfoJson(info, masked));
            events.onAdRevenuePaid.Invoke(unitId, info);
        });
    }
}

// ---- banner ----------------------------------------------------------------

void MediationSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    const std::string masked = MaskId(adUnitId);
    Write("createBanner", Json{{"adUnit", masked}, {"position", position == BannerPosition::BottomCenter ? "bottom-center" : "top-center"}});
    if (position != BannerPosition::BottomCenter)
        Engine::Log::Warning("MediationSdk: only bottom-centre banners are simulated; this one is drawn at the bottom");
    Unit& unit = UnitFor(adUnitId, AdFormat::Banner);
    // A repeated call for the same unit keeps the existing view and its load cycle.
    if (unit.bannerCreated) return;
    unit.bannerCreated = true;
    _bannerUnit = adUnitId;
    // The view starts hidden; loading goes on regardless, and ShowBanner makes it visible.
    _banner = std::make_unique<BannerView>([this, masked] {
        ++_clicks;
        Write("adClicked", Json{{"adUnit", masked}});
        if (const Unit* u = FindUnit(_bannerUnit))
            Schedule(0, [this, id = u->id, info = u->ad] { _bannerEvents.onAdClicked.Invoke(id, info); });
    });
    unit.state = UnitState::Loading;
    Schedule(DrawLatency(), [this] { LoadBanner(); });
}

// The banner loads itself, and tries again every 10 s until it is filled.
void MediationSdk::LoadBanner() {
    Unit* unit = const_cast<Unit*>(FindUnit(_bannerUnit));
    if (!unit) return;
    const std::string masked = MaskId(unit->id);
    // Drawn on each attempt, whatever the outcome, to keep the sequence of draws independent of
    // the connection and the faults.
    const float draw = std::uniform_real_distribution<float>(0.0f, 1.0f)(_rng);
    // Unlike Load, an SDK that is not initialized is treated as one more failed attempt, so a
    // banner created early fills on a later retry. It is reported as no fill when the internet is
    // reachable.
    if (!_initialized || !Reachable() || _settings.loadsAlwaysFail || draw >= _settings.fillRate) {
        const ErrorInfo error = !Reachable() ? ErrorInfo{ErrorCode::NoNetwork, "No internet connection."}
                                             : ErrorInfo{ErrorCode::NoFill, "No fill."};
        Write("onAdLoadFailed", Json{{"adUnit", masked}, {"code", static_cast<int>(error.code)}, {"message", error.message}});
        _bannerEvents.onAdLoadFailed.Invoke(unit->id, error);
        Schedule(10, [this] { LoadBanner(); });
        return;
    }
    unit->state = UnitState::Ready;
    unit->ad = MakeAdInfo(*unit);
    // Replaces the revenue MakeAdInfo drew: banners pay a fixed amount. The same is done at each
    // refresh.
    unit->ad.revenue = _settings.revenueZero ? 0 : _settings.bannerRevenue;
    // Due at once, so the first impression counts in the next AdvanceBanner that finds the banner
    // shown.
    unit->nextBannerImpression = _now;
    if (_banner) _banner->SetAdvertiser(AdvertiserAt(unit->advertiser));
    Write("onAdLoaded", AdInfoJson(unit->ad, masked));
    _bannerEvents.onAdLoaded.Invoke(unit->id, unit->ad);
}

void MediationSdk::SetBannerBackgroundColor(const std::string& adUnitId, const Engine::Color& color) {
    Write("setBannerBackgroundColor", Json{{"adUnit", MaskId(adUnitId)}, {"color", {color.r, color.g, color.b, color.a}}});
    if (_banner && adUnitId == _bannerUnit) _banner->SetBackgroundColor(color);
}

// Has an effect only once CreateBanner has made the unit; an earlier call is journaled but not
// remembered.
void MediationSdk::ShowBanner(const std::string& adUnitId) {
    Write("showBanner", Json{{"adUnit", MaskId(adUnitId)}});
    if (Unit* unit = const_cast<Unit*>(FindUnit(adUnitId)); unit && unit->format == AdFormat::Banner) {
        unit->bannerShown = true;
        if (_banner && adUnitId == _bannerUnit) _banner->SetVisible(true);
    }
}

// Loading and the loaded ad are kept. Impressions pause, and if one fell due meanwhile it counts
// in the next frame after the banner is shown again.
void MediationSdk::HideBanner(const std::string& adUnitId) {
    Write("hideBanner", Json{{"adUnit", MaskId(adUnitId)}});
    if (Unit* unit = const_cast<Unit*>(FindUnit(adUnitId)); unit && unit->format == AdFormat::Banner) {
        unit->bannerShown = false;
        if (_banner && adUnitId == _bannerUnit) _banner->SetVisible(false);
    }
}

void MediationSdk::AdvanceBanner() {
    if (!_banner) return;
    Unit* unit = const_cast<Unit*>(FindUnit(_bannerUnit));
    // The due time moves on only when an impression counts, so a long hidden spell yields one
    // impression on return, not one for each missed interval.
    if (!unit || !unit->bannerShown || unit->state != UnitState::Ready || _now < unit->nextBannerImpression) return;
    // An impression, then a refresh with the next advertiser.
    unit->nextBannerImpression = _now + std::max(1.0f, _settings.bannerRefreshInterval);
    ++_impressions;
    // Copied before the refresh below replaces unit->ad, so the payment names the ad that was on
    // screen and not its successor.
    const AdInfo paid = unit->ad;
    const std::string masked = MaskId(unit->id);
    Schedule(0, [this, id = unit->id, paid, masked] {
        Write("onAdRevenuePaid", AdInfoJson(paid, masked));
        _bannerEvents.onAdRevenuePaid.Invoke(id, paid);
    });
    unit->ad = MakeAdInfo(*unit);
    unit->ad.revenue = _settings.revenueZero ? 0 : _settings.bannerRevenue;
    _banner->SetAdvertiser(AdvertiserAt(unit->advertiser));
}

bool MediationSdk::BannerVisible() const { return _banner && _banner->Visible(); }

std::optional<Engine::Rect> MediationSdk::BannerRect() const {
    if (!BannerVisible()) return std::nullopt;
    return _banner->ScreenRect();
}

// ---- debugger --------------------------------------------------------------

void MediationSdk::ShowMediationDebugger() {
    Write("showMediationDebugger", Json::object());
    // The close button only raises a flag, for the same reason as the ad card's: the view must
    // outlive its own callback. An open debugger is reused and just refreshed.
    if (!_debugger) _debugger = std::make_unique<DebuggerView>([this] { _debuggerCloseRequested = true; });
    RefreshDebugger();
}

void MediationSdk::CloseMediationDebugger() {
    if (!_debugger) return;
    Write("closeMediationDebugger", Json::object());
    _debugger.reset();
}

std::optional<Engine::Rect> MediationSdk::DebuggerCloseButtonRect() const {
    return _debugger ? _debugger->CloseButtonRect() : std::nullopt;
}

// Rebuilds the whole text from the current state; nothing is cached between calls.
void MediationSdk::RefreshDebugger() {
    if (!_debugger) return;
    const SdkConfiguration c = GetSdkConfiguration();
    std::string text;
    // States the key's length only, as the journal does.
    text += _sdkKey.empty() ? "SDK key: missing\n" : fmt::format("SDK key: set ({} character{})\n", _sdkKey.size(), _sdkKey.size() == 1 ? "" : "s");
    text += fmt::format("Initialized: {}\n", _initialized ? "yes" : _initializing ? "not yet (initializing)"
                                                                                  : "no");
    text += fmt::format("Country: {}\n", c.countryCode.empty() ? "(none)" : c.countryCode);
    text += fmt::format("Consent dialog: {}   user consent: {}\n", ToString(c.consentDialogState), _hasUserConsent ? "yes" : "no");
    text += fmt::format("Consent platform: {}\n", _settings.consentPlatformSupported ? "supported" : "none");
    text += fmt::format("Internet: {}\n\nAd units:\n", Reachable() ? "reachable" : "not reachable");
    if (_units.empty()) text += "  (none)\n";
    for (const auto& u : _units)
        text += fmt::format("  {:<9} {}  {}\n", ToString(u->format), MaskId(u->id), UnitStateName(u->id));
    text += "\nNetworks:\n";
    for (size_t i = 0; i < NetworkCount(); ++i) text += fmt::format("  {}\n", NetworkAt(i));
    text += fmt::format("\nFill rate {:.0f} %, load latency {:.1f} to {:.1f} s\n", _settings.fillRate * 100,
                        _settings.loadLatency, _settings.loadLatency + _settings.loadLatencyJitter);
    std::string faults;
    // Appends the names of active faults with a comma between them: "loads fail" and "revenue 0"
    // become "loads fail, revenue 0".
    auto fault = [&](bool on, const char* name) {
        if (on) faults += faults.empty() ? name : std::string(", ") + name;
    };
    fault(_settings.initNeverCompletes, "initialization never completes");
    fault(_settings.loadsAlwaysFail, "loads fail");
    fault(_settings.displayFails, "display fails");
    fault(_settings.adNeverEnds, "ads never report their end");
    fault(_settings.revenueAfterClose, "revenue after close");
    fault(_settings.revenueZero, "revenue 0");
    text += fmt::format("Faults: {}\n", faults.empty() ? "none" : faults);
    text += fmt::format("Impressions: {}   clicks: {}\n", _impressions, _clicks);
    _debugger->SetText(std::move(text));
}

// ---- inspection ------------------------------------------------------------

std::optional<Engine::Rect> MediationSdk::AdCloseButtonRect() const {
    return _card ? _card->CloseButtonRect() : std::nullopt;
}

std::optional<Engine::Rect> MediationSdk::AdCardRect() const {
    if (!_card) return std::nullopt;
    return _card->CardRect();
}

const char* MediationSdk::UnitStateName(const std::string& adUnitId) const {
    const Unit* u = FindUnit(adUnitId);
    if (!u) return "none";
    // A ready banner is told apart by whether ShowBanner was called, because banners do not enter
    // the Showing state.
    if (u->format == AdFormat::Banner && u->state == UnitState::Ready) return u->bannerShown ? "shown" : "loaded";
    switch (u->state) {
        case UnitState::Idle: return "none";
        case UnitState::Loading: return "loading";
        case UnitState::Ready: return "ready";
        case UnitState::Showing: return "showing";
    }
    return "none";
}

// ---- the frame -------------------------------------------------------------

void MediationSdk::PollEvents() {
    const float dt = Engine::Time::UnscaledDeltaTime();
    // Unscaled time keeps ads and latencies running while the game's time scale is zero.
    _now += dt;
    if (_debuggerCloseRequested) {
        _debuggerCloseRequested = false;
        CloseMediationDebugger();
    }
    if (_card) {
        _card->Advance(dt);
        // Checked before the close request, so a reward earned in the closing frame is queued
        // ahead of onAdHidden and adClosed is written with rewarded set. The flag grants it once
        // per ad.
        if (_card->Watched() && !_rewardGranted) {
            _rewardGranted = true;
            Write("adWatched", Json{{"adUnit", MaskId(_cardUnit)}});
            Schedule(0, [this, unitId = _cardUnit, info = _cardAd] {
                Write("onAdReceivedReward", Json{{"adUnit", MaskId(unitId)}, {"label", "coins"}, {"amount", 1}});
                _rewardedEvents.onAdReceivedReward.Invoke(unitId, Reward{"coins", 1}, info);
            });
        }
        if (_closeRequested) {
            _closeRequested = false;
            CloseAd();
        }
    }
    AdvanceBanner();
    Deliver();
    // True when the clock passes a whole second: going from 4.99 to 5.01 refreshes, from 5.01 to
    // 5.03 does not.
    if (_debugger && static_cast<int>(_now) != static_cast<int>(_now - dt)) RefreshDebugger();
}

// Negative delays count as zero. The running order number settles ties between entries due at the
// same time, which keeps them in the order they were scheduled.
void MediationSdk::Schedule(double delay, std::function<void()> deliver) {
    _pending.push_back(Pending{_now + std::max(0.0, delay), ++_order, std::move(deliver)});
}

// Takes the due entries out of _pending before running them, since a handler that schedules more
// would otherwise grow the list being walked.
void MediationSdk::Deliver() {
    if (_pending.empty()) return;
    bool any = false;
    for (const Pending& p : _pending) any = any || p.due <= _now;
    if (!any) return;
    _due.clear();
    // Entries still waiting go to the front; keep points at the first due one.
    auto keep = std::stable_partition(_pending.begin(), _pending.end(), [this](const Pending& p) { return p.due > _now; });
    std::move(keep, _pending.end(), std::back_inserter(_due));
    _pending.erase(keep, _pending.end());
    // Sorted by due time first: if a long frame covers entries due at 2.5 and 2.2, the one for 2.2
    // runs first although it may have been queued later.
    std::stable_sort(_due.begin(), _due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Handlers may schedule more into _pending; those wait for a later frame.
    for (Pending& p : _due) p.deliver();
    _due.clear();
}

// ---- helpers ---------------------------------------------------------------

MediationSdk::Unit& MediationSdk::UnitFor(const std::string& adUnitId, AdFormat format) {
    for (auto& u : _units)
        if (u->id == adUnitId) return *u;
    auto unit = std::make_unique<Unit>();
    unit->id = adUnitId;
    unit->format = format;
    // The list holds pointers, so references handed out earlier stay valid when it grows.
    _units.push_back(std::move(unit));
    return *_units.back();
}

const MediationSdk::Unit* MediationSdk::FindUnit(const std::string& adUnitId) const {
    for (const auto& u : _units)
        if (u->id == adUnitId) return u.get();
    return nullptr;
}

// Makes the details of a new ad and also stores the drawn advertiser in the unit, which the card
// and banner read afterwards. The draws are taken in a fixed order; adding or moving one changes
// all later results for the same seed.
AdInfo MediationSdk::MakeAdInfo(const Unit& unit) {
    AdInfo info;
    info.adUnitIdentifier = unit.id;
    info.adFormat = ToString(unit.format);
    const_cast<Unit&>(unit).advertiser = _rng() % AdvertiserCount();
    info.networkName = NetworkAt(_rng() % NetworkCount());
    info.networkPlacement = fmt::format("pl-{:06x}", _rng() & 0xffffff);
    info.creativeIdentifier = fmt::format("cr-{:08x}", static_cast<uint32_t>(_rng()));
    info.revenue = DrawRevenue();
    return info;
}

double MediationSdk::DrawRevenue() {
    // Drawn even when the revenue is forced to zero, so that switching the fault leaves the other
    // draws alone.
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(_rng);
    if (_settings.revenueZero) return 0;
    // With a minimum of 0.01 and a maximum of 0.05, a draw of 0.5 gives 0.03.
    return _settings.revenueMin + u * (_settings.revenueMax - _settings.revenueMin);
}

// A latency of 1 s with a jitter of 2 s and a draw of 0.25 gives 1.5 s; negative results are
// raised to zero.
float MediationSdk::DrawLatency() {
    const float u = std::uniform_real_distribution<float>(0.0f, 1.0f)(_rng);
    return std::max(0.0f, _settings.loadLatency + u * _settings.loadLatencyJitter);
}

void MediationSdk::Write(std::string_view operation, Json fields) {
    // A journal function that has been set takes the lines instead of the file, and the file
    // journal is then not created.
    if (_journal) {
        _journal(operation, std::move(fields));
        return;
    }
    if (!_file) _file = std::make_unique<Journal>("ads");
    _file->Write(operation, std::move(fields));
}

// Keeps the last four characters of longer ids: "abcdef12" becomes "***ef12". An id of one to four
// characters becomes just "***", as its tail would be the whole id.
std::string MediationSdk::MaskId(const std::string& id) {
    if (id.empty()) return "";
    return "***" + (id.size() > 4 ? id.substr(id.size() - 4) : std::string());
}

}  // namespace Sdk::Mediation
