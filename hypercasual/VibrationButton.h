#pragma once
// An on/off toggle for vibration on a settings screen: a click flips the
// state, shows the matching icon and tells onChange. It stores nothing
// itself; the owner passes the state on (to SystemService::SetEnableVibration).

#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <functional>
#include <string>

namespace Brindle::HyperCasual {

class VibrationButton : public Engine::Component {
    TANGLET_COMPONENT(VibrationButton)
public:
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("root", &VibrationButton::root);
        f("button", &VibrationButton::button);
        f("iconImage", &VibrationButton::iconImage);
        f("onSprite", &VibrationButton::onSprite);
        f("offSprite", &VibrationButton::offSprite);
    }

    Engine::Ref<Engine::UI::RectTransform> root;  // scaled to 0 to hide the control
    Engine::Ref<Engine::UI::Button> button;
    Engine::Ref<Engine::UI::Image> iconImage;
    std::string onSprite;  // sprite names in the icon's atlas
    std::string offSprite;
    std::function<void(bool)> onChange;
    bool on = false;

    // The name is the framework's own spelling; callers use it as it is.
    void ManunalStart(bool initialState, bool visible, std::function<void(bool)> onChange);
    void UpdateView();

private:
    void OnClick();
};

}  // namespace Brindle::HyperCasual
