#pragma once
// How the vibration stand-in behaves: whether the device has a motor, how
// far the screen shakes for a pulse, and a fault that makes every pulse fail.
// Read from the "vibration" section of the simulator settings file.

#include "engine/core/TypeInfo.h"

namespace Sdk::Vibration {

struct VibrationSettings {
    bool hasVibrator = true;
    float shakeAmplitude = 0.03f;  // world units of camera offset for a pulse of 100 ms or more
    bool pulsesFail = false;       // fault: the motor service is unavailable and every pulse throws

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("hasVibrator", &VibrationSettings::hasVibrator);
        f("shakeAmplitude", &VibrationSettings::shakeAmplitude);
        f("pulsesFail", &VibrationSettings::pulsesFail);
    }
};

}  // namespace Sdk::Vibration
