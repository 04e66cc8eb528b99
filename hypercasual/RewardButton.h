#pragma once
// RewardButton: the framework's button that plays its sound through the
// sound manager when pressed, once started with one.

#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/ui/Button.h"

#include <cstdint>
#include <string>

namespace Brindle::HyperCasual {

class SoundManager;

class RewardButton : public Engine::Component {
    TANGLET_COMPONENT(RewardButton)
public:
    template <class Self>
    static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("button", &RewardButton::button);
        f("soundName", &RewardButton::soundName);
    }

    // Hooks the button; without a sound manager the button stays silent.
    void ManualStart(SoundManager* soundManager);
    void OnDestroy() override;

    Engine::Ref<Engine::UI::Button> button;
    std::string soundName;

private:
    void OnPressed();

    Engine::Ref<SoundManager> soundManager;
    uint32_t listener = 0;
};

}  // namespace Brindle::HyperCasual
