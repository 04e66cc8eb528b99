#pragma once
// Selectable: the base of controls (buttons, toggles). It tracks whether the
// pointer is over it and pressing it, and tints its target graphic with the
// colour of its state: normal, highlighted (pointer over), pressed, or
// disabled (not interactable itself, or under a non-interactable canvas group).

#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace Engine::UI {

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;  // seconds of unscaled time
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("normalColor", &ColorBlock::normalColor);
        f("highlightedColor", &ColorBlock::highlightedColor);
        f("pressedColor", &ColorBlock::pressedColor);
        f("disabledColor", &ColorBlock::disabledColor);
        f("colorMultiplier", &ColorBlock::colorMultiplier);
        f("fadeDuration", &ColorBlock::fadeDuration);
    }
};

enum class Transition : int32_t {
    None = 0,
    ColorTint = 1,
};

enum class SelectionState : int32_t {
    Normal = 0,
    Highlighted = 1,
    Pressed = 2,
    Disabled = 3,
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
public:
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("interactable", &Selectable::_interactable);
        f("transition", &Selectable::_transition);
        f("colors", &Selectable::_colors);
        f("targetGraphic", &Selectable::_targetGraphic);
    }

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on);
    // Interactable itself and under no canvas group that forbids it.
    bool IsInteractable() const;
    const ColorBlock& Colors() const { return _colors; }
    void SetColors(const ColorBlock& colors);
    Transition GetTransition() const { return _transition; }
    void SetTransition(Transition t) { _transition = t; }
    Graphic* TargetGraphic() const { return _targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* g);
    SelectionState CurrentState() const;

    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Follows changes that come from elsewhere (a canvas group switched off).
    void Update() override;

protected:
    // Applies the state's tint; instant skips the fade.
    void RefreshState(bool instant);

private:
    bool _interactable = true;
    Transition _transition = Transition::ColorTint;
    ColorBlock _colors;
    Ref<Graphic> _targetGraphic;

    bool _pointerInside = false;
    bool _pointerDown = false;
    SelectionState _shown = SelectionState::Normal;
    bool _hasShown = false;
};

}  // namespace Engine::UI
