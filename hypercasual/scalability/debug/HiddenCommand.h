#pragma once
// The hidden tap code: sees every press on the screen without taking it (the
// game below still gets it), splits the screen into three columns and three
// rows, numbered like a phone keypad turned upside down (bottom row 1 2 3,
// middle 4 5 6, top 7 8 9), and calls onMatch when the last presses spell
// the password. A drag counts once, at its press.

#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEvents.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Brindle::HyperCasual {

class HiddenCommand : public Engine::Component {
    TANGLET_COMPONENT(HiddenCommand)
public:
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("camera", &HiddenCommand::camera);
        f("password", &HiddenCommand::password);
    }

    // Settings (scene). The camera is kept for the scene's sake; presses
    // arrive in screen pixels from the event system.
    Engine::Ref<Engine::Camera> camera;
    std::string password;  // digits 1 to 9; empty: nine spaces, which no tapping spells
    // Called when the code has been tapped; whoever sets it replaces the last one.
    std::function<void()> onMatch;

    // One pointer event as the event system passes it.
    void OnPointerEvent(const Engine::UI::PointerEventData& data);
    const std::string& Word() const { return word; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string word;
    bool down = false;
    uint32_t listener = 0;
};

}  // namespace Brindle::HyperCasual
