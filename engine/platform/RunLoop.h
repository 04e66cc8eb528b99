#pragma once
// The windowed frame loop: frames of the runtime paced to
// Time::TargetFrameRate() (unpaced at 0 or less) with the measured wall-clock
// delta, until the application is asked to quit or `keepGoing` says no
// (checked after each frame). Returns the number of frames run.

#include <functional>

namespace Engine {

class Runtime;

int RunLoop(Runtime& runtime, const std::function<bool()>& keepGoing = {});

}  // namespace Engine
