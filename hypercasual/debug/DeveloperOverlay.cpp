/*
 * Shows the framework's live state in a Dear ImGui window and opens or closes it on a key press.
 * Awake registers an input listener, and a matching key-down reaches SetVisible through Toggle.
 * The first successful show creates the ImGui overlay on the shared renderer and hands it
 * DrawWindow as a callback. DrawWindow keeps no copy of what it shows: on each call it reads the
 * hub, its save data, the ad service and the SDK objects afresh, and tests those pointers for null
 * first, so it can run before the services have started.
 */
#include "hypercasual/debug/DeveloperOverlay.h"

#include "hypercasual/AdService.h"
#include "hypercasual/SystemService.h"
#include "hypercasual/firebase/FirebaseWrapper.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/ImGuiOverlay.h"

#include "sdk/analytics/AnalyticsSdk.h"
#include "sdk/attribution/AttributionSdk.h"
#include "sdk/common/Reachability.h"
#include "sdk/mediation/MediationSdk.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <variant>

namespace Brindle::HyperCasual {

TANGLET_REGISTER_COMPONENT(DeveloperOverlay)

namespace {

// TextUnformatted takes the text literally, so a percent sign in a value is not read as a format
// specifier.
void Line(const std::string& text) { ImGui::TextUnformatted(text.c_str()); }

const char* YesNo(bool b) { return b ? "yes" : "no"; }

// An empty optional is a parameter that could not be converted, shown as "-". Strings are quoted
// so that their type stays visible: the text 3 under the name arg reads arg="3", the number reads
// arg=3.
std::string ParamText(const std::optional<Sdk::Analytics::Parameter>& p) {
    if (!p) return "-";
    return std::visit(
        [&](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>)
                return fmt::format("{}=\"{}\"", p->name, v);
            else
                return fmt::format("{}={}", p->name, v);
        },
        p->value);
}

// Prints one ad slot's row. The timer doubles as a state code, which AdService::SlotState turns
// into a word. Beyond kQueuedLimit in either direction its value is a marker and not a time, so
// the seconds are left out; note that the lower bound is inclusive and the upper one is not.
void Slot(const char* name, float timer, int failures) {
    const char* state = AdService::SlotState(timer);
    if (timer > AdService::kQueuedLimit || timer <= -AdService::kQueuedLimit)
        Line(fmt::format("{:<13} {:<8} failures {}", name, state, failures));
    else
        Line(fmt::format("{:<13} {:<8} t={:.2f} s  failures {}", name, state, timer, failures));
}

}  // namespace

// Defined here and not in the header because the unique_ptr member needs the complete ImGuiOverlay
// type, which the header only forward-declares.
DeveloperOverlay::DeveloperOverlay() = default;
DeveloperOverlay::~DeveloperOverlay() = default;

void DeveloperOverlay::Awake() {
    inputToken = Engine::PlatformSystem::Current().AddInputListener([this](const Engine::InputEvent& e) { OnInput(e); });
}

void DeveloperOverlay::OnDestroy() {
    // Uses Find with a null test, unlike Awake's Current, so that teardown still works when the
    // platform system is already gone.
    if (auto* platform = Engine::PlatformSystem::Find()) platform->RemoveInputListener(inputToken);
    inputToken = 0;
    // The overlay's window callback captures this component's raw pointer, so the overlay is
    // released here along with the component.
    overlay.reset();
}

void DeveloperOverlay::OnInput(const Engine::InputEvent& event) {
    // Only the key-down event counts; reacting to the release as well would undo the toggle at
    // once.
    if (event.type == Engine::InputEventType::KeyDown && event.key == kToggleKey) Toggle();
}

void DeveloperOverlay::SetVisible(bool shown) {
    // Recorded before the renderer test, so Visible() reports what was asked for even where
    // nothing can be drawn.
    visible = shown;
    // Creation waits for the first show, so a session that never opens the window makes no ImGui
    // overlay. Hiding keeps the object, and later shows reuse it with its window already added.
    if (shown && !overlay) {
        std::shared_ptr<Engine::Renderer> renderer = Engine::RenderSystem::Current().SharedRenderer();
        if (!renderer) {
            Engine::Log::Warning("DeveloperOverlay: no renderer, so nothing to draw the overlay with");
            return;
        }
        overlay = std::make_unique<Engine::UI::ImGuiOverlay>(renderer);
        overlay->AddWindow([this] { DrawWindow(); });
    }
    if (overlay) overlay->SetVisible(shown);
}

void DeveloperOverlay::DrawWindow() {
    ImGui::SetNextWindowPos({16, 16}, ImGuiCond_FirstUseEver);
    // Within the screen, which on a phone renders narrower than the window.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Fits the display less 32 units, within fixed limits. A 390 by 844 display gives 358 by 812;
    // a 1920 by 1080 one is capped at 1040 by 880. FirstUseEver applies this only when ImGui has
    // no stored size for the window, so a manual resize is kept.
    ImGui::SetNextWindowSize({std::min(1040.0f, std::max(320.0f, display.x - 32)),
                              std::min(880.0f, std::max(240.0f, display.y - 32))},
                             ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (!ImGui::Begin("Brindle framework (F1)")) {
        // ImGui requires End for every Begin, even when Begin returns false for a collapsed or
        // clipped window.
        ImGui::End();
        return;
    }
    SystemService* hub = systemService.Get();

    if (ImGui::CollapsingHeader("Save record", ImGuiTreeNodeFlags_DefaultOpen)) {
        if (hub && hub->saveData) {
            const SaveData& s = *hub->saveData;
            Line(fmt::format("totalPlayTime   {:.1f} s", s.totalPlayTime));
            Line(fmt::format("vibration {}  sound {}  review requested {}", YesNo(s.vibrationEnabled), YesNo(s.soundEnabled),
                             YesNo(s.reviewRequested)));
            Line(fmt::format("urpDpi {:.1f}  msaa {}", s.urpDpi, s.msaa));
            Line(fmt::format("interstitials {}  rewarded {}  banners {}", s.interstitialCount, s.rewardedCount, s.bannerCount));
            Line(fmt::format("firstOpenTime   {}", s.firstOpenTime));
        } else {
            Line("not started");
        }
    }
    if (ImGui::CollapsingHeader("A/B groups", ImGuiTreeNodeFlags_DefaultOpen)) {
        if (hub && hub->saveData) {
            Line(fmt::format("assigned {}", YesNo(hub->saveData->testGroupAssigned)));
            const auto& groups = hub->saveData->testGroupValues;
            for (size_t i = 0; i < groups.size(); ++i) Line(fmt::format("test_group_{} = {}", i, groups[i]));
        }
    }
    if (ImGui::CollapsingHeader("Ads", ImGuiTreeNodeFlags_DefaultOpen)) {
        AdService* ads = hub ? hub->adService.Get() : nullptr;
        // Without a hub, an ad service or its keys there are no slots to report, and the waiting
        // line is shown instead.
        if (ads && ads->Keys()) {
            Slot("interstitial", ads->InterstitialLoadTimer(), ads->InterstitialLoadFailCount());
            Slot("rewarded", ads->RewardedLoadTimer(), ads->RewardedLoadFailCount());
            Line(fmt::format("playing {}  last shown {}  last rewarded {}", YesNo(ads->Playing()), YesNo(ads->LastAdShown()),
                             YesNo(ads->LastRewardedReceived())));
            if (ads->Playing())
                Line(fmt::format("on screen {:.1f} s  clicks {}  revenue {:.4f}  emergency button {}", ads->AdElapsed(),
                                 ads->InterstitialClickCount(), ads->InterstitialRevenue(),
                                 YesNo(ads->EmergencyNextButtonVisible())));
            Line(fmt::format("poll in {:.2f} s  first interstitial {}  China {}  consent dialog {}",
                             ads->LoadStateCheckTimer(), YesNo(ads->FirstInterstitialLoaded()), YesNo(ads->IsInChina()),
                             YesNo(ads->NeedGdprDialog())));
        } else {
            Line("waiting for the ad SDK");
        }
        // An empty std::function would throw when called, so it is tested first; the game may
        // leave it unset.
        if (interstitialClock)
            Line(fmt::format("interstitial clock {:.1f} s (offered at 30 s)", interstitialClock()));
        else
            Line("interstitial clock: not set");
        if (hub) Line(fmt::format("review at {} s of play", hub->reviewRequestTimeInSeconds));
    }
    if (ImGui::CollapsingHeader("SDK stand-ins", ImGuiTreeNodeFlags_DefaultOpen)) {
        Line(fmt::format("internet {}", Sdk::IsInternetReachable() ? "reachable" : "not reachable"));
        if (auto* m = Sdk::Mediation::MediationSdk::Find())
            Line(fmt::format("mediation: initialized {}  impressions {}  clicks {}  banner {}", YesNo(m->IsInitialized()),
                             m->ImpressionCount(), m->ClickCount(), m->BannerVisible() ? "shown" : "hidden"));
        if (auto* a = Sdk::Attribution::AttributionSdk::Find())
            Line(fmt::format("attribution: started {}  events {}  revenue records {}  {:.4f} USD", YesNo(a->Started()),
                             a->EventCount(), a->AdRevenueCount(), a->TotalUsdRevenue()));
    }
    if (ImGui::CollapsingHeader("Last analytics events", ImGuiTreeNodeFlags_DefaultOpen)) {
        if (auto* analytics = Sdk::Analytics::AnalyticsSdk::Find()) {
            const auto& events = analytics->RecentEvents();
            // The test comes before the subtraction because the sizes are unsigned: 5 events less
            // 12 would wrap to a huge index and hide the list.
            const size_t first = events.size() > kShownEvents ? events.size() - kShownEvents : 0;
            // Walks from the newest event back. With 20 events first is 8, so indexes 19 down to 8
            // are shown. The comparison happens before the decrement, so the loop also ends
            // properly when first is 0.
            for (size_t i = events.size(); i-- > first;) {
                std::string text = fmt::format("{:8.2f}  {}", events[i].time, events[i].name);
                for (const auto& p : events[i].parameters) text += "  " + ParamText(p);
                // The event text goes in as an argument and not as the format, since names and
                // values may contain percent signs.
                ImGui::TextWrapped("%s", text.c_str());
            }
            if (events.empty()) Line("none yet");
        }
    }
    ImGui::End();
}

}  // namespace Brindle::HyperCasual
