#pragma once
// The vibration plug-in stand-in: has-vibrator, vibrate for a number of
// milliseconds or by a pattern (alternating off and on spans, in ms). On this
// machine the motor is a short shake of the main camera: the offset is added
// after the frame's updates and taken off again once the frame is drawn, so
// nothing that moves the camera sees it and nothing is left behind. One per
// runtime (an engine system); every call goes to the SDK journal ("vibration").

#include "sdk/vibration/VibrationSettings.h"

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Engine {
class Transform;
}

namespace Sdk {
class Journal;
}

namespace Sdk::Vibration {

class VibrationPlugin : public Engine::EngineSystem {
public:
    using JournalSink = std::function<void(std::string_view operation, Engine::Json fields)>;
    // A pulse shorter than this still shakes this long, so that it can be seen.
    static constexpr float kLeastShakeSeconds = 0.12f;

    VibrationPlugin();
    ~VibrationPlugin() override;
    static VibrationPlugin& Current();
    static VibrationPlugin* Find();
    void Configure(const VibrationSettings& settings) { _settings = settings; }
    VibrationSettings& Settings() { return _settings; }
    void SetJournal(JournalSink sink) { _journal = std::move(sink); }

    bool HasVibrator() const;
    // Throws std::runtime_error when the motor service is unavailable (a fault mode).
    void Vibrate(int64_t milliseconds);
    // pattern: off, on, off, on ... in ms; repeat: index to loop from, or -1 for once.
    void Vibrate(const std::vector<int64_t>& pattern, int repeat);
    void Cancel();

    bool Vibrating() const { return _remaining > 0; }
    int PulseCount() const { return _pulses; }
    // The camera offset of this frame (world units), zero when still.
    Engine::Vector3 ShakeOffset() const { return _applied; }

    void AdvanceTweens(float scaledDelta, float unscaledDelta) override;
    void EndFrame() override;

private:
    void StartShake(int64_t milliseconds);
    void Write(std::string_view operation, Engine::Json fields);

    VibrationSettings _settings;
    JournalSink _journal;
    std::unique_ptr<Journal> _file;  // the "vibration" journal, opened at the first line
    std::vector<int64_t> _pattern;
    int _repeat = -1;
    size_t _patternIndex = 0;
    float _patternLeft = 0;  // seconds left of the current pattern span
    float _remaining = 0;    // seconds of shaking left
    float _strength = 0;     // 0..1
    float _phase = 0;
    int _pulses = 0;
    Engine::Ref<Engine::Transform> _shaken;
    Engine::Vector3 _applied{0.0f};
};

}  // namespace Sdk::Vibration
