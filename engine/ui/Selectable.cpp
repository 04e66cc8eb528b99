/*
 * Turns pointer events, the interactable flag and canvas groups into one of four states and tints
 * the target graphic to match. The handlers record pointer flags, CurrentState derives the state
 * from them, and RefreshState applies it. Because the last shown state is remembered, the call
 * made at each Update starts a fade only when the state has changed.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/CanvasGroup.h"

namespace Engine::UI {

void Selectable::Awake() {
    // The usual set-up: the control's own image is what it tints.
    if (!_targetGraphic) _targetGraphic = GetGameObject().GetComponent<Graphic>();
}

void Selectable::OnEnable() { RefreshState(true); }

// Forgets the pointer, so a control enabled again later does not come back highlighted or pressed
// from an old hover.
void Selectable::OnDisable() {
    _pointerInside = false;
    _pointerDown = false;
    _hasShown = false;
}

void Selectable::Update() { RefreshState(false); }

void Selectable::SetInteractable(bool on) {
    _interactable = on;
    if (!on) _pointerDown = false;
    RefreshState(false);
}

bool Selectable::IsInteractable() const {
    return _interactable && CanvasGroup::EffectOn(GetGameObject()).interactable;
}

void Selectable::SetColors(const ColorBlock& colors) {
    _colors = colors;
    RefreshState(true);
}

void Selectable::SetTargetGraphic(Graphic* g) {
    _targetGraphic = g;
    RefreshState(true);
}

// The order is the priority: disabled hides any pointer state. A press dragged off the control
// shows Normal and turns Pressed again when the pointer returns still held.
SelectionState Selectable::CurrentState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (_pointerDown && _pointerInside) return SelectionState::Pressed;
    if (_pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::RefreshState(bool instant) {
    const SelectionState state = CurrentState();
    // An instant refresh goes through even for an unchanged state, since new colours or a new
    // graphic need the tint applied again.
    if (_hasShown && state == _shown && !instant) return;
    _shown = state;
    _hasShown = true;
    Graphic* target = _targetGraphic.Get();
    if (!target || _transition != Transition::ColorTint) return;
    Color tint = _colors.normalColor;
    switch (state) {
        case SelectionState::Highlighted: tint = _colors.highlightedColor; break;
        case SelectionState::Pressed: tint = _colors.pressedColor; break;
        case SelectionState::Disabled: tint = _colors.disabledColor; break;
        case SelectionState::Normal: break;
    }
    target->CrossFadeColor(tint * _colors.colorMultiplier, instant ? 0.0f : _colors.fadeDuration);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _pointerInside = true;
    RefreshState(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    _pointerInside = false;
    RefreshState(false);
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    _pointerDown = true;
    RefreshState(false);
}

// Not gated by IsInteractable, unlike the press: a control disabled while held must still let go
// of it.
void Selectable::OnPointerUp(PointerEventData&) {
    _pointerDown = false;
    RefreshState(false);
}

}  // namespace Engine::UI
