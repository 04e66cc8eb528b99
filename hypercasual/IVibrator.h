#pragma once
// The vibration side of the service hub as the game sees it: the device's
// motor, the player's switch (kept in the save record) and the two pulses.

namespace Brindle::HyperCasual {

class IVibrator {
public:
    virtual ~IVibrator() = default;
    virtual bool HasVibrator() const = 0;
    virtual bool VibrationEnabled() const = 0;
    // Stores the switch and saves the record at once.
    virtual void SetEnableVibration(bool enabled) = 0;
    // Pulses; nothing while the switch is off.
    virtual void VibrateWeak() = 0;
    virtual void VibrateStrong() = 0;
};

}  // namespace Brindle::HyperCasual
