/*
 * Feeds each frame after the first the time the pacer measured since its previous call; a quit
 * request is noticed before a frame, keepGoing after it.
 */
#include "engine/platform/RunLoop.h"

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/FramePacer.h"

namespace Engine {

int RunLoop(Runtime& runtime, const std::function<bool()>& keepGoing) {
    FramePacer pacer;
    int frames = 0;
    pacer.SetTargetFrameRate(Time::TargetFrameRate());
    // Starts the pacer's clock and returns 0, so the first delta is assumed: 1/30 s at 30 fps,
    // 1/60 s when unpaced.
    pacer.WaitForNextFrame();
    double delta = Time::TargetFrameRate() > 0 ? 1.0 / Time::TargetFrameRate() : 1.0 / 60.0;
    while (!Application::Current().IsQuitRequested()) {
        runtime.Frame(static_cast<float>(delta));
        ++frames;
        if (keepGoing && !keepGoing()) break;
        // The game may change its frame rate at any time.
        pacer.SetTargetFrameRate(Time::TargetFrameRate());
        delta = pacer.WaitForNextFrame();
    }
    return frames;
}

}  // namespace Engine
