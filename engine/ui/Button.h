#pragma once
// Button: a Selectable whose click (a release over it while the press is
// still click-eligible) calls its onClick listeners, if it is interactable.

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine::UI {

class Button : public Selectable, public IPointerClickHandler {
    TANGLET_COMPONENT(Button)
public:
    template <class Self> static void DeclareFields(FieldList<Self>& f) { Selectable::DeclareFields(f); }

    UiEvent<>& OnClick() { return _onClick; }
    // What a click does, for code that presses the button itself.
    void Press();

    void OnPointerClick(PointerEventData& data) override;

private:
    UiEvent<> _onClick;
};

}  // namespace Engine::UI
