#pragma once
// Toggle: an on/off Selectable. A click flips it; every change of the value
// through SetIsOn (or a click) calls the onValueChanged listeners with the
// new value; SetIsOnWithoutNotify changes it silently. Its graphic (a check
// mark) is shown exactly while it is on.

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine::UI {

class Toggle : public Selectable, public IPointerClickHandler {
    TANGLET_COMPONENT(Toggle)
public:
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        Selectable::DeclareFields(f);
        f("isOn", &Toggle::_isOn);
        f("graphic", &Toggle::_graphic);
    }

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    UiEvent<bool>& OnValueChanged() { return _onValueChanged; }
    Graphic* CheckGraphic() const { return _graphic.Get(); }
    void SetCheckGraphic(Graphic* g);

    void OnPointerClick(PointerEventData& data) override;
    void OnEnable() override;

private:
    void ShowGraphic();

    bool _isOn = true;
    Ref<Graphic> _graphic;
    UiEvent<bool> _onValueChanged;
};

}  // namespace Engine::UI
