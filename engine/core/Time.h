#pragma once
// Frame time as the runtime keeps it. Scaled delta = min(unscaled delta,
// maximum delta) x time scale; inside a physics step DeltaTime() reads the
// fixed step. Times are seconds.

#include <cstdint>

namespace Engine {

struct Clock {
    static constexpr double kFixedDeltaTime = 0.02;
    static constexpr double kMaximumDeltaTime = 1.0 / 3.0;

    float deltaTime = 0;          // scaled, capped
    float unscaledDeltaTime = 0;  // not capped
    float timeScale = 1;
    double time = 0;  // game time: sum of scaled deltas
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    double fixedTime = 0;  // game time reached by physics steps
    uint64_t frameCount = 0;
    bool inFixedStep = false;
    int targetFrameRate = -1;
};

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime() { return static_cast<float>(Clock::kFixedDeltaTime); }
    static float MaximumDeltaTime() { return static_cast<float>(Clock::kMaximumDeltaTime); }
    static float TimeScale();
    static void SetTimeScale(float scale);
    static double GameTime();
    static double UnscaledTime();
    static double RealtimeSinceStartup();
    static uint64_t FrameCount();
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
};

}  // namespace Engine
