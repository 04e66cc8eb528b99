/*
 * Wires a button to an on/off state: ManunalStart sets the state and the callback, and each later
 * click flips the state, redraws the icon and reports the new value.
 */
#include "hypercasual/VibrationButton.h"

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Brindle::HyperCasual {

TANGLET_REGISTER_COMPONENT(VibrationButton)

void VibrationButton::ManunalStart(bool initialState, bool visible, std::function<void(bool)> changed) {
    if (auto* b = button.Get()) {
        // Clears earlier listeners so that a second ManunalStart does not make one click flip the
        // state twice.
        b->OnClick().RemoveAllListeners();
        b->OnClick().AddListener([this] { OnClick(); });
    }
    on = initialState;
    if (auto* r = root.Get()) r->GetTransform().SetLocalScale(visible ? Engine::Vector3{1, 1, 1} : Engine::Vector3{0, 0, 0});
    onChange = std::move(changed);
    UpdateView();
}

void VibrationButton::UpdateView() {
    if (auto* icon = iconImage.Get()) icon->SetSprite(on ? onSprite : offSprite);
}

void VibrationButton::OnClick() {
    on = !on;
    UpdateView();
    if (onChange) onChange(on);
}

}  // namespace Brindle::HyperCasual
