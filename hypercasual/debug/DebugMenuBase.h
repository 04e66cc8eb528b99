#pragma once
// The framework's debug menu, opened by the hidden tap code: versions, the
// render resolution, the six stored A/B test groups, the frame-time overlay
// switch, the mediation debugger, and the switches of the SDK simulation
// (reachability and the stand-ins' fault modes, DebugSwitches). Made from a
// template under the hub's UI root on first use and never destroyed; hidden
// by deactivating visibleRoot, while the menu itself keeps refreshing the
// resolution text every 64th frame.
//
// The menu's panel is kept inside the screen's safe area and above the
// banner strip at the bottom, so the banner never covers a row or Close. The
// switch rows fill the space the panel leaves them; when there are more
// switches than fit, Prev and More page through them.

#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <string>
#include <vector>

namespace Brindle::HyperCasual {

class SystemService;

class DebugMenuBase : public Engine::Component {
    TANGLET_COMPONENT(DebugMenuBase)
public:
    static constexpr const char* kBuildVersionResource = "Brindle/buildVersion";
    // Canvas units (1080 across): a switch row and the gap under it, its text,
    // the Close button and its margins, the panel's side margins.
    static constexpr float kSwitchRowHeight = 88;
    static constexpr float kSwitchRowGap = 12;
    static constexpr float kSwitchFontSize = 36;
    static constexpr float kCloseHeight = 110;
    static constexpr float kCloseMargin = 20;
    static constexpr float kSideMargin = 56;
    // Room kept free at the bottom of the safe area for a standard 50-point
    // banner at the reference width.
    static constexpr float kBannerClearance = 160;

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("visibleRoot", &DebugMenuBase::visibleRoot);
        f("versionsText", &DebugMenuBase::versionsText);
        f("resolutionText", &DebugMenuBase::resolutionText);
        f("testGroupText", &DebugMenuBase::testGroupText);
        f("fpsToggle", &DebugMenuBase::fpsToggle);
        f("mediationDebuggerButton", &DebugMenuBase::mediationDebuggerButton);
        f("closeButton", &DebugMenuBase::closeButton);
        f("switchesRoot", &DebugMenuBase::switchesRoot);
        f("panel", &DebugMenuBase::panel);
        f("switchesPreviousButton", &DebugMenuBase::switchesPreviousButton);
        f("switchesNextButton", &DebugMenuBase::switchesNextButton);
        f("switchesPageText", &DebugMenuBase::switchesPageText);
    }

    // Settings (template).
    Engine::Ref<Engine::GameObject> visibleRoot;
    Engine::Ref<Engine::UI::Text> versionsText;
    Engine::Ref<Engine::UI::Text> resolutionText;
    Engine::Ref<Engine::UI::Text> testGroupText;
    Engine::Ref<Engine::UI::Toggle> fpsToggle;
    Engine::Ref<Engine::UI::Button> mediationDebuggerButton;
    Engine::Ref<Engine::UI::Button> closeButton;
    // Where the simulation switches are laid out, one row each from the top.
    Engine::Ref<Engine::UI::RectTransform> switchesRoot;
    // Everything but the backdrop; fitted to the safe area above the banner.
    Engine::Ref<Engine::UI::RectTransform> panel;
    Engine::Ref<Engine::UI::Button> switchesPreviousButton;
    Engine::Ref<Engine::UI::Button> switchesNextButton;
    Engine::Ref<Engine::UI::Text> switchesPageText;

    void ManualStart(SystemService& service);
    void Show();
    void Hide();
    bool Visible() const;
    void RefreshResolutionText();

    void OnClickMediationDebugger();
    void OnClickClose();
    void OnToggleFpsView(bool on);

    // The switch toggles in the order of DebugSwitches::All (tests, bots).
    const std::vector<Engine::Ref<Engine::UI::Toggle>>& SwitchToggles() const { return switchToggles; }
    // Paging of the switch list: rows per page (at least 1), the page shown.
    int SwitchRowsPerPage() const { return rowsPerPage; }
    int SwitchPage() const { return page; }
    int SwitchPageCount() const;
    void ShowSwitchPage(int page);

    void Update() override;

private:
    void BuildSwitches();
    void RefreshSwitches();
    void FitPanel();

    int rowsPerPage = 1;
    int page = 0;

    SystemService* systemService = nullptr;
    std::vector<Engine::Ref<Engine::UI::Toggle>> switchToggles;
};

}  // namespace Brindle::HyperCasual
