#pragma once
// Put on a rope's anchor by the level editor: the anchor follows the
// pointer while it is dragged, in its own depth plane (its z never changes),
// keeping the offset between the pointer and the anchor at the press.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registration.h"
#include "engine/ui/PointerEvents.h"

namespace Tanglet {

class AnchorDragger : public Engine::Component, public Engine::UI::IPointerDownHandler, public Engine::UI::IDragHandler {
    TANGLET_COMPONENT(AnchorDragger)
public:
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) { Component::DeclareFields(f); }

    void OnPointerDown(Engine::UI::PointerEventData& data) override;
    void OnDrag(Engine::UI::PointerEventData& data) override;

private:
    // The pointer's screen position in the world, at this object's depth
    // before the main camera; false without a main camera.
    bool PointerWorldPosition(const Engine::Vector2& screen, Engine::Vector3& world) const;

    Engine::Vector3 _dragStartPointerPosition{0.0f};
    Engine::Vector3 _dragStartPosition{0.0f};
};

}  // namespace Tanglet
