/*
 * Turns pulse requests into calls on the vibration plug-in, dropping those that come too soon
 * after the last one. The shared instance is built lazily, and its construction fixes both the
 * motor flag and the time base that later pulses are measured against.
 */
#include "hypercasual/vibrator/Vibrator.h"

#include "sdk/vibration/VibrationPlugin.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <memory>
#include <stdexcept>

namespace Brindle::HyperCasual {

namespace {
std::unique_ptr<Vibrator>& Shared() {
    static std::unique_ptr<Vibrator> instance;
    return instance;
}
double RealtimeNow() { return Engine::Runtime::HasCurrent() ? Engine::Time::RealtimeSinceStartup() : 0.0; }
}  // namespace

Vibrator& Vibrator::Instance() {
    auto& instance = Shared();
    // The constructor is private, so std::make_unique could not reach it.
    if (!instance) instance.reset(new Vibrator());
    return *instance;
}

// References taken from Instance() dangle after this, and a set clock or OnError goes with the old
// instance.
void Vibrator::ResetInstance() { Shared().reset(); }

Vibrator::Vibrator() : createdWall(std::chrono::system_clock::now()), createdRealtime(RealtimeNow()) {
    try {
        enabled = Engine::Runtime::HasCurrent() && Sdk::Vibration::VibrationPlugin::Current().HasVibrator();
    } catch (const std::exception& e) {
        Engine::Log::Exception(e);
    }
}

std::chrono::system_clock::time_point Vibrator::Now() const {
    if (clock) return clock();
    const auto since = std::chrono::duration<double>(RealtimeNow() - createdRealtime);
    return createdWall + std::chrono::duration_cast<std::chrono::system_clock::duration>(since);
}

void Vibrator::Pulse(int milliseconds) {
    try {
        const auto now = Now();
        // The unset marker is tested first, because subtracting time_point::min() would overflow.
        // After a pulse at 1.0 s, one at 1.1 s is dropped and leaves lastFireTime alone, so one at
        // 1.2 s passes.
        if (lastFireTime != std::chrono::system_clock::time_point::min() &&
            std::chrono::duration<double>(now - lastFireTime).count() < minInterval)
            return;
        // Recorded before the plug-in is tried, so a failed pulse uses up the interval too.
        lastFireTime = now;
        if (!Engine::Runtime::HasCurrent()) throw std::runtime_error("no runtime to reach the vibration plug-in");
        Sdk::Vibration::VibrationPlugin::Current().Vibrate(milliseconds);
    } catch (const std::exception& e) {
        Engine::Log::Exception(e);
        if (OnError) OnError(e);
    }
}

}  // namespace Brindle::HyperCasual
