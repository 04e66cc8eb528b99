#pragma once
// Keeps a full-screen interface panel inside the screen's safe area (notches,
// rounded corners): every frame it compares the safe area with the one last
// applied and, when it changed, sets the panel's anchors to the safe area's
// share of the display resolution. Inside the authoring environment it leaves
// the scene's anchors alone.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registration.h"

namespace Engine::UI {
class RectTransform;
}

namespace Tanglet {

class SafeArea : public Engine::Component {
    TANGLET_COMPONENT(SafeArea)
public:
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) { Component::DeclareFields(f); }

    void Awake() override;
    void Update() override;

    // Anchors (min, max) of a safe area on a display of W x H pixels, each
    // quotient as value x (1 / W) in single precision.
    static void AnchorsFor(const Engine::Rect& safeArea, float displayWidth, float displayHeight,
                           Engine::Vector2& anchorMin, Engine::Vector2& anchorMax);

    const Engine::Rect& LastSafeArea() const { return _lastSafeArea; }

private:
    Engine::UI::RectTransform* _rectTransform = nullptr;
    Engine::Rect _lastSafeArea{0, 0, 0, 0};
};

}  // namespace Tanglet
