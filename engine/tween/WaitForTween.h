#pragma once
// A frame-task wait on a tween: `co_await WaitForTween{handle};` resumes at
// step 5 after the tween has ended or been killed (at once if it is not
// alive any more).

#include "engine/core/Waits.h"
#include "engine/tween/TweenHandle.h"

namespace Engine {

struct WaitForTween : PolledWait<WaitForTween> {
    explicit WaitForTween(TweenHandle t) : tween(t) {}
    bool IsOver() const { return !tween.IsActive(); }
    TweenHandle tween;
};

}  // namespace Engine
