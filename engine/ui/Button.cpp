/*
 * Runs the click listeners for pointer clicks and direct presses alike, unless inactive or not
 * interactable.
 */
#include "engine/ui/Button.h"

#include "engine/core/FieldTraits.h"
namespace Engine::UI {

TANGLET_REGISTER_COMPONENT(Button)

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    _onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

}  // namespace Engine::UI
