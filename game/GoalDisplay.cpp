/*
 * Eases a gauge each frame from its current progress towards the target, scaled by the fill amount
 * that Initialize took as full.
 */
#include "engine/core/FieldTraits.h"
#include "game/GoalDisplay.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(GoalDisplay)

namespace {
// Equal up to a relative 1e-6, or a few of the smallest floats near zero.
bool Approximately(float a, float b) {
    // The tiny floor keeps the tolerance above zero, so that two zeros pass the strict comparison
    // below.
    const float tolerance =
        std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(b - a) < tolerance;
}
}  // namespace

void GoalDisplay::Initialize() {
    // Must run before the gauge is emptied, or full would be recorded as zero.
    if (const Engine::UI::Image* gauge = _progressImage.Get()) _progressFillMax = gauge->FillAmount();
}

void GoalDisplay::ResetProgress() {
    _targetProgress = _currentProgress = 0.0f;
    if (Engine::UI::Image* gauge = _progressImage.Get()) gauge->SetFillAmount(0.0f);
}

void GoalDisplay::Update() {
    if (Approximately(_targetProgress, _currentProgress)) return;
    // With a 0.02 s frame a tenth of the gap closes: from 0 towards 1 it reaches 0.1, then 0.19.
    _currentProgress += (_targetProgress - _currentProgress) * Engine::Time::DeltaTime() * kRate;
    if (Engine::UI::Image* gauge = _progressImage.Get()) gauge->SetFillAmount(_currentProgress * _progressFillMax);
}

}  // namespace Tanglet
