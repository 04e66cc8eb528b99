#pragma once
// Paces the loop to a target frame rate by sleeping out the rest of each
// frame. A late frame does not make the next ones hurry.

#include <functional>

namespace Engine {

class FramePacer {
public:
    using Clock = std::function<double()>;        // seconds, monotonic
    using Sleeper = std::function<void(double)>;  // seconds

    FramePacer();  // the steady clock and a real sleep
    FramePacer(Clock clock, Sleeper sleeper);

    // Frames per second; 0 or less runs unpaced.
    void SetTargetFrameRate(int framesPerSecond);
    int TargetFrameRate() const { return _targetFrameRate; }
    // Waits until the next frame is due and returns the wall-clock time since
    // the previous call (seconds; 0 on the first call).
    double WaitForNextFrame();

private:
    Clock _clock;
    Sleeper _sleeper;
    int _targetFrameRate = 60;
    bool _started = false;
    double _deadline = 0.0;
    double _lastFrame = 0.0;
};

}  // namespace Engine
