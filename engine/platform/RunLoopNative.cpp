#include "engine/platform/RunLoop.h"

namespace Engine {

// The native loop: this thread owns it and sleeps between frames.
void RunLoop::Run(const std::function<void()>& finished) {
    while (Frame()) Pace();
    if (finished) finished();
}

}  // namespace Engine
