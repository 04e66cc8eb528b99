/*
 * Plays vibration requests as camera shake. A request is journalled first, then stored as either
 * one shake or a pattern, and AdvanceTweens turns that state into a camera offset frame by frame,
 * starting a shake for each odd span it reaches. EndFrame must follow AdvanceTweens in the same
 * frame, since the offset it takes off is the one just applied. Time is counted in unscaled
 * seconds, so a slowed game clock does not stretch a pulse.
 */
#include "sdk/vibration/VibrationPlugin.h"

#include "sdk/common/Journal.h"
#include "sdk/common/SimulatorSettings.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Sdk::Vibration {

using Engine::Json;

VibrationPlugin& VibrationPlugin::Current() { return Engine::Runtime::Current().System<VibrationPlugin>(); }

VibrationPlugin* VibrationPlugin::Find() {
    return Engine::Runtime::HasCurrent() ? Engine::Runtime::Current().FindSystem<VibrationPlugin>() : nullptr;
}

bool VibrationPlugin::HasVibrator() const { return _settings.hasVibrator; }

void VibrationPlugin::Vibrate(int64_t milliseconds) {
    Write("vibrate", Json{{"milliseconds", milliseconds}, {"hasVibrator", _settings.hasVibrator}});
    // Comes after the journal line, so a call that fails is still on record, and before the state
    // changes, so a running pattern goes on.
    if (_settings.pulsesFail) throw std::runtime_error("vibrator service is unavailable");
    _pattern.clear();
    if (!_settings.hasVibrator || milliseconds <= 0) return;
    StartShake(milliseconds);
}

void VibrationPlugin::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
    Write("vibratePattern", Json{{"pattern", pattern}, {"repeat", repeat}});
    if (_settings.pulsesFail) throw std::runtime_error("vibrator service is unavailable");
    // The cast keeps -1 negative; compared unsigned it would look huge and throw. An empty pattern
    // with repeat 0 throws as well, while with -1 it returns quietly below.
    if (repeat >= static_cast<int>(pattern.size())) throw std::out_of_range("vibration pattern repeat index out of range");
    _pattern.clear();
    if (!_settings.hasVibrator || pattern.empty()) return;
    _pattern = pattern;
    _repeat = repeat;
    _patternIndex = 0;
    _patternLeft = static_cast<float>(_pattern[0]) / 1000.0f;
    _remaining = 0;
}

void VibrationPlugin::Cancel() {
    Write("cancel", Json::object());
    _pattern.clear();
    _remaining = 0;
}

void VibrationPlugin::StartShake(int64_t milliseconds) {
    ++_pulses;
    const float seconds = static_cast<float>(milliseconds) / 1000.0f;
    _remaining = std::max(seconds, kLeastShakeSeconds);
    // Strength grows with length up to 100 ms: 50 ms gives 0.3 + 0.5 * 0.7 = 0.65, and 100 ms or
    // more gives 1.
    _strength = std::clamp(0.3f + seconds / 0.1f * 0.7f, 0.3f, 1.0f);
    _phase = 0;
}

void VibrationPlugin::AdvanceTweens(float, float unscaledDelta) {
    // A pattern: even positions wait, odd ones vibrate.
    while (!_pattern.empty() && unscaledDelta > 0) {
        if (_patternLeft > 0) {
            _patternLeft -= unscaledDelta;
            if (_patternLeft > 0) break;
        }
        ++_patternIndex;
        if (_patternIndex >= _pattern.size()) {
            if (_repeat < 0) {
                _pattern.clear();
                break;
            }
            // Reached only with repeat at 0 or above, and Vibrate has checked it against the size,
            // so the index is valid.
            _patternIndex = static_cast<size_t>(_repeat);
        }
        const int64_t span = _pattern[_patternIndex];
        _patternLeft = static_cast<float>(span) / 1000.0f;
        if (_patternIndex % 2 == 1 && span > 0) StartShake(span);
        if (_patternLeft <= 0 && _repeat >= 0) break;  // a loop of zero spans must not spin
    }

    if (_remaining <= 0) return;
    _remaining -= unscaledDelta;
    Engine::Camera* camera = Engine::Camera::Main();
    if (!camera) return;
    Engine::Transform& t = camera->GetTransform();
    _phase += unscaledDelta * 55.0f;
    const float a = _settings.shakeAmplitude * _strength;
    _applied = t.Right() * (a * std::sin(_phase * 2.0f)) + t.Up() * (a * std::cos(_phase * 3.0f));
    t.SetPosition(t.Position() + _applied);
    _shaken = &t;
}

void VibrationPlugin::EndFrame() {
    // Subtracting the offset, not restoring a saved position, keeps any move made in between.
    if (Engine::Transform* t = _shaken.Get()) t->SetPosition(t->Position() - _applied);
    _shaken = nullptr;
    _applied = Engine::Vector3{0.0f};
}

VibrationPlugin::VibrationPlugin() : _settings(SimulatorSettings::Section<VibrationSettings>("vibration")) {}
VibrationPlugin::~VibrationPlugin() = default;

void VibrationPlugin::Write(std::string_view operation, Json fields) {
    if (_journal) {
        _journal(operation, std::move(fields));
        return;
    }
    if (!_file) _file = std::make_unique<Journal>("vibration");
    _file->Write(operation, std::move(fields));
}

}  // namespace Sdk::Vibration
