#pragma once
// The framework seen live, for developers: a Dear ImGui window over the game
// with the save record, the A/B groups, both ad slots with their state and
// timers, the interstitial clock, the SDK stand-ins' state and the last
// analytics events. Off by default; F1 shows and hides it. Put it next to
// the hub; it draws only while shown and only where there is a renderer.

#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/core/InputEvent.h"

#include <functional>
#include <memory>

namespace Engine::UI {
class ImGuiOverlay;
}

namespace Brindle::HyperCasual {

class SystemService;

class DeveloperOverlay : public Engine::Component {
    TANGLET_COMPONENT(DeveloperOverlay)
public:
    static constexpr int32_t kToggleKey = Engine::Key::F1;
    static constexpr size_t kShownEvents = 12;

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("systemService", &DeveloperOverlay::systemService);
    }

    Engine::Ref<SystemService> systemService;
    // Seconds on the game's interstitial clock (the game's own pacing timer);
    // the overlay shows "not set" without one.
    std::function<float()> interstitialClock;

    void SetVisible(bool visible);
    bool Visible() const { return visible; }
    void Toggle() { SetVisible(!visible); }

    // The window's ImGui calls; needs a current ImGui frame.
    void DrawWindow();

    DeveloperOverlay();
    ~DeveloperOverlay() override;
    void Awake() override;
    void OnDestroy() override;

private:
    void OnInput(const Engine::InputEvent& event);

    bool visible = false;
    int inputToken = 0;
    std::unique_ptr<Engine::UI::ImGuiOverlay> overlay;
};

}  // namespace Brindle::HyperCasual
