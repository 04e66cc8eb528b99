/*
 * Holds one pointer listener while enabled and turns its phases into calls on the receiver.
 * OnEnable stores the listener's id, which OnDisable needs to remove it.
 */
#include "engine/core/FieldTraits.h"
#include "game/UserInput.h"

#include "engine/ui/EventSystem.h"

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(UserInput)

using Engine::UI::EventSystem;
using Engine::UI::PointerPhase;

void UserInput::OnEnable() {
    _listener = EventSystem::Current().AddPointerListener(
        [this](PointerPhase phase, const Engine::UI::PointerEventData& data) {
            // Read at each event, so the receiver may be set or replaced after the listener was
            // added.
            if (!_receiver) return;
            const Engine::Vector3 p(data.position, 0.0f);
            switch (phase) {
                case PointerPhase::Down: _receiver->OnPointerDown(p); break;
                case PointerPhase::Drag: _receiver->OnDrag(p); break;
                case PointerPhase::Up: _receiver->OnPointerUp(p); break;
                case PointerPhase::Move: break;
            }
        },
        Engine::UI::ListenerScope::NotOverUi);
}

void UserInput::OnDisable() {
    // The listener captures this, so it must not outlast the component; the event system itself
    // may already be gone.
    if (auto* events = EventSystem::Find()) events->RemovePointerListener(_listener);
    _listener = 0;
}

}  // namespace Tanglet
