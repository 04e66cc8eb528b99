/*
 * Each call goes to the clock of the runtime that is current at that moment; no time is stored
 * here.
 */
#include "engine/core/Time.h"

#include "engine/core/Runtime.h"

namespace Engine {

static Clock& C() { return Runtime::Current().GetClock(); }

float Time::DeltaTime() { return C().deltaTime; }
float Time::UnscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::TimeScale() { return C().timeScale; }
// A negative scale such as -0.5 is stored as 0, so game time can stand still but not run
// backwards.
void Time::SetTimeScale(float scale) { C().timeScale = scale < 0 ? 0 : scale; }
double Time::GameTime() { return C().time; }
double Time::UnscaledTime() { return C().unscaledTime; }
double Time::RealtimeSinceStartup() { return C().realtimeSinceStartup; }
uint64_t Time::FrameCount() { return C().frameCount; }
int Time::TargetFrameRate() { return C().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { C().targetFrameRate = fps; }

}  // namespace Engine
