/*
 * Drives a coroutine by hand through scheduler and tween steps to pin when a wait on a tween ends.
 * Each frame resumes tasks before it updates tweens, so a tween's end is noticed one frame later.
 */
#include "TweenTestSupport.h"

#include "engine/core/TaskScheduler.h"
#include "engine/core/Waits.h"
#include "engine/tween/WaitForTween.h"

#include <gtest/gtest.h>

using namespace Engine;
using TweenTest::TweenFixture;

namespace {

class WaitForTweenTest : public TweenFixture {
protected:
    // Steps 5, 6 and 9 of one frame of 0.25 s.
    void Frame() {
        // Raised first, so the first frame is number 1 at 0.25 s.
        ++frame;
        scheduler.ResumeFrame(frame, frame * 0.25, frame * 0.25);
        tweens.Update(0.25f, 0.25f);
        scheduler.ResumeEndOfFrame();
    }
    TaskScheduler scheduler;
    uint64_t frame = 0;
};

TEST_F(WaitForTweenTest, ATaskResumesAtTheStepAfterItsTweenEndedOrWasKilled) {
    uint64_t resumedAt = 0;
    TweenHandle fade = Float(1.0f, 0.5f);
    TweenHandle endless = Float(1.0f, 0.5f).SetLoops(-1);
    auto task = [&]() -> Task {
        co_await WaitForTween{fade};
        resumedAt = frame;
        co_await WaitForTween{endless};
        resumedAt = frame;
        co_await WaitForTween{fade};  // long gone: no wait
        resumedAt = 100;
    };
    scheduler.Start({}, task());
    Frame();
    // Two updates of 0.25 s make up the fade's 0.5 s, after this frame's tasks had their turn;
    // hence resumedAt is still 0.
    Frame();  // the fade ends at this frame's tween step
    EXPECT_EQ(resumedAt, 0u);
    Frame();
    EXPECT_EQ(resumedAt, 3u);
    endless.Kill();
    Frame();
    EXPECT_EQ(resumedAt, 100u);
}

}  // namespace
