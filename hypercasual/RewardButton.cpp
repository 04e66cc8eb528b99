/*
 * Connects a button press to a sound effect; a missing sound manager or empty soundName means
 * silence.
 */
#include "hypercasual/RewardButton.h"

#include "hypercasual/SoundManager.h"
#include "engine/core/FieldTraits.h"

namespace Brindle::HyperCasual {

TANGLET_REGISTER_COMPONENT(RewardButton)

void RewardButton::ManualStart(SoundManager* soundManager) {
    _soundManager = soundManager;
    auto* b = button.Get();
    // A second start replaces the sound manager but adds no second listener, so one press plays
    // once.
    if (!b || _listener) return;
    _listener = b->OnClick().AddListener([this] { OnPressed(); });
}

void RewardButton::OnPressed() {
    if (auto* sm = _soundManager.Get(); sm && !soundName.empty()) sm->PlaySe(soundName, 0, false, true, 1, 0);
}

void RewardButton::OnDestroy() {
    if (auto* b = button.Get(); b && _listener) b->OnClick().RemoveListener(_listener);
    _listener = 0;
}

}  // namespace Brindle::HyperCasual
