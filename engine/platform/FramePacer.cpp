/*
 * Keeps one running deadline that each paced call moves on by a period, and sleeps only when the
 * call comes in ahead of it. The clock and the sleeper are passed in as functions, so the timing
 * can be driven without real waiting.
 */
#include "engine/platform/FramePacer.h"

#include <chrono>
#include <thread>

namespace Engine {

FramePacer::FramePacer()
    : FramePacer(
          [] {
              using namespace std::chrono;
              return duration<double>(steady_clock::now().time_since_epoch()).count();
          },
          [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }) {}

FramePacer::FramePacer(Clock clock, Sleeper sleeper) : _clock(std::move(clock)), _sleeper(std::move(sleeper)) {}

void FramePacer::SetTargetFrameRate(int framesPerSecond) { _targetFrameRate = framesPerSecond; }

double FramePacer::WaitForNextFrame() {
    double now = _clock();
    if (!_started) {
        _started = true;
        _deadline = now;
        _lastFrame = now;
        return 0.0;
    }
    if (_targetFrameRate > 0) {
        const double period = 1.0 / _targetFrameRate;
        // Counted from the previous deadline, not from now, so oversleeping does not add up: at
        // 100 fps a deadline of 1.00 is followed by 1.01.
        _deadline += period;
        if (now < _deadline) {
            _sleeper(_deadline - now);
            now = _clock();
        } else if (now - _deadline > period) {
            // Too far behind: start counting afresh instead of rushing frames.
            _deadline = now;
        }
    }
    const double delta = now - _lastFrame;
    _lastFrame = now;
    return delta;
}

}  // namespace Engine
