#include "hypercasual/scalability/debug/HiddenCommand.h"

#include "engine/core/FieldTraits.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"

#include <cmath>

namespace Brindle::HyperCasual {

TANGLET_REGISTER_COMPONENT(HiddenCommand)

void HiddenCommand::Awake() {
    if (password.empty()) password = std::string(9, ' ');
    word = std::string(password.size(), ' ');
}

void HiddenCommand::OnEnable() {
    listener = Engine::UI::EventSystem::Current().AddPointerListener(
        [this](Engine::UI::PointerPhase, const Engine::UI::PointerEventData& data) { OnPointerEvent(data); },
        Engine::UI::ListenerScope::Everywhere);
}

void HiddenCommand::OnDisable() {
    if (auto* events = Engine::UI::EventSystem::Find()) events->RemovePointerListener(listener);
    listener = 0;
    down = false;
}

void HiddenCommand::OnPointerEvent(const Engine::UI::PointerEventData& data) {
    // Counts a press only when eligibleForClick turns from false to true; `down` holds the
    // previous event's value.
    if (data.eligibleForClick && !down && !word.empty()) {
        const float width = static_cast<float>(Engine::Screen::Width());
        const float height = static_cast<float>(Engine::Screen::Height());
        if (width > 0 && height > 0) {
            // On a 1080 by 1920 screen a press at (800, 100) gives column 2 and row 0, so digit 3.
            // A position exactly at the width gives column 3 and is rejected below.
            const int column = static_cast<int>(std::floor(data.position.x * 3 / width));
            const int row = static_cast<int>(std::floor(data.position.y * 3 / height));
            if (column >= 0 && column <= 2 && row >= 0 && row <= 2) {
                // Dropping the oldest digit keeps the length fixed, so a wrong tap needs no reset.
                word.erase(0, 1);
                word.push_back(static_cast<char>('0' + row * 3 + column + 1));
                if (word == password && onMatch) onMatch();
            }
        }
    }
    down = data.eligibleForClick;
}

}  // namespace Brindle::HyperCasual
