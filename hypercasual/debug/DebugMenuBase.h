#pragma once
// The framework's debug menu, opened by the hidden tap code: versions, the
// render resolution, the six stored A/B test groups, the frame-time overlay
// switch, the mediation debugger, and the switches of the SDK simulation
// (reachability and the stand-ins' fault modes, DebugSwitches). Made from a
// template under the hub's UI root on first use and never destroyed; hidden
// by deactivating visibleRoot, while the menu itself keeps refreshing the
// resolution text every 64th frame.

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

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("visibleRoot", &DebugMenuBase::visibleRoot);
        f("versionsText", &DebugMenuBase::versionsText);
        f("resolutionText", &DebugMenuBase::resolutionText);
        f("testGroupText", &DebugMenuBase::testGroupText);
        f("fpsToggle", &DebugMenuBase::fpsToggle);
        f("mediationDebuggerButton", &DebugMenuBase::mediationDebuggerButton);
        f("closeButton", &DebugMenuBase::closeButton);
        f("switchesRoot", &DebugMenuBase::switchesRoot);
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

    void ManualStart(SystemService& service);
    void Show();
    void Hide();
    bool Visible() const;
    void RefreshResolutionText();

    void OnClickMediationDebugger();
    void OnClickClose();
    void OnToggleFpsView(bool on);

    // The switch toggles in the order of DebugSwitches::All (tests, bots).
    const std::vector<Engine::Ref<Engine::UI::Toggle>>& SwitchToggles() const { return _switchToggles; }

    void Update() override;

private:
    void BuildSwitches();
    void RefreshSwitches();

    SystemService* systemService = nullptr;
    std::vector<Engine::Ref<Engine::UI::Toggle>> _switchToggles;
};

}  // namespace Brindle::HyperCasual
