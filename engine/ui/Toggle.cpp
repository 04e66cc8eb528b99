/*
 * Keeps an on/off value, its check graphic and its listeners in step; a click goes through
 * SetIsOn, which ignores an unchanged value.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/FieldTraits.h"
namespace Engine::UI {

TANGLET_REGISTER_COMPONENT(Toggle)

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Graphic* g = _graphic.Get()) g->SetEnabled(_isOn);
}

void Toggle::SetCheckGraphic(Graphic* g) {
    _graphic = g;
    ShowGraphic();
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
    if (on == _isOn) return;
    // Value and graphic change before listeners run, so a listener reading IsOn sees the new
    // value.
    SetIsOnWithoutNotify(on);
    _onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!_isOn);
}

}  // namespace Engine::UI
