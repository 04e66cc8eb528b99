#pragma once
// Put on a body of the puppet by the level editor: a click on the body's
// collider becomes a rope at the clicked point. The point is the click's
// screen position taken back into the world at the body's distance from the
// main camera.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/PointerEvents.h"

namespace Tanglet {

class LevelEditor;

class ClickNotifier : public Engine::Component, public Engine::UI::IPointerClickHandler {
    TANGLET_COMPONENT(ClickNotifier)
public:
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) { Component::DeclareFields(f); }

    void Initialize(LevelEditor* levelEditor, Engine::Rigidbody* body);
    void OnPointerClick(Engine::UI::PointerEventData& data) override;

    Engine::Rigidbody* Body() const { return _rigidbody.Get(); }

private:
    Engine::Ref<LevelEditor> _levelEditor;
    Engine::Ref<Engine::Rigidbody> _rigidbody;
};

}  // namespace Tanglet
