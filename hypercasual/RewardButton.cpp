/*
 * Plays the button's sound on a press: starting stores the manager and hooks one listener, which
 * destruction removes.
 */
#include "hypercasual/RewardButton.h"

#include "hypercasual/SoundManager.h"
#include "engine/core/FieldTraits.h"

namespace Brindle::HyperCasual {

TANGLET_REGISTER_COMPONENT(RewardButton)

void RewardButton::ManualStart(SoundManager* manager) {
    soundManager = manager;
    auto* b = button.Get();
    // A nonzero listener means the button is already hooked, so a repeated start only swaps the
    // manager.
    if (!b || listener) return;
    listener = b->OnClick().AddListener([this] { OnPressed(); });
}

void RewardButton::OnPressed() {
    if (auto* sm = soundManager.Get(); sm && !soundName.empty()) sm->PlaySe(soundName, 0, false, true, 1, 0);
}

void RewardButton::OnDestroy() {
    if (auto* b = button.Get(); b && listener) b->OnClick().RemoveListener(listener);
    listener = 0;
}

}  // namespace Brindle::HyperCasual
