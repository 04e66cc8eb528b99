#pragma once
// The phone's vibration motor behind the vibration plug-in: a weak and a
// strong pulse, and no two pulses closer together than 0.125 s. Failures of
// the plug-in are logged and passed to OnError; they never reach the caller.
// One shared instance, made on first use. The player's on/off switch is the
// hub's business (SystemService::SetEnableVibration), not this class's.

#include <chrono>
#include <exception>
#include <functional>

namespace Brindle::HyperCasual {

class Vibrator {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr double minInterval = 0.125;  // seconds

    static Vibrator& Instance();
    // Forgets the shared instance, so the next Instance() asks the plug-in
    // again (a new runtime, tests).
    static void ResetInstance();

    // The device has a motor; read once, when the instance is made.
    bool Enabled() const { return enabled; }
    int AndroidWeakDuration = 5;      // ms
    int AndroidStrongDuration = 100;  // ms
    std::function<void(const std::exception&)> OnError;

    void VibrateWeak() { Pulse(AndroidWeakDuration); }
    void VibrateStrong() { Pulse(AndroidStrongDuration); }

    // Local date and time as pulses read it; the default follows the
    // runtime's real time from the wall clock at first use, so headless runs
    // are deterministic.
    void SetClock(Clock readTime) { clock = std::move(readTime); }
    std::chrono::system_clock::time_point LastFireTime() const { return lastFireTime; }

private:
    Vibrator();
    void Pulse(int milliseconds);
    std::chrono::system_clock::time_point Now() const;

    bool enabled = false;
    std::chrono::system_clock::time_point lastFireTime = std::chrono::system_clock::time_point::min();
    Clock clock;
    std::chrono::system_clock::time_point createdWall;
    double createdRealtime = 0;
};

}  // namespace Brindle::HyperCasual
