#pragma once
// CanvasGroup: an alpha that multiplies every graphic below it, and two
// switches for interaction: interactable (controls below take no input while
// off) and blocksRaycasts (graphics below are invisible to the pointer while
// off). Groups nest; a group that ignores parent groups starts afresh.

#include "engine/core/Registration.h"

namespace Engine::UI {

class CanvasGroup : public Component {
    TANGLET_COMPONENT(CanvasGroup)
public:
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("alpha", &CanvasGroup::_alpha);
        f("interactable", &CanvasGroup::_interactable);
        f("blocksRaycasts", &CanvasGroup::_blocksRaycasts);
        f("ignoreParentGroups", &CanvasGroup::_ignoreParentGroups);
    }

    float Alpha() const { return _alpha; }
    void SetAlpha(float a) { _alpha = Math::Clamp01(a); }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool on) { _blocksRaycasts = on; }
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool on) { _ignoreParentGroups = on; }

    // The combined effect of every enabled group on the object and above it.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const GameObject& object);

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

}  // namespace Engine::UI
