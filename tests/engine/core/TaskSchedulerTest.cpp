/*
 * Checks when coroutine tasks resume, how they end and what is freed, with a scheduler driven by
 * hand. A test starts a task, whose body runs to its first wait inside Start, then moves frames
 * on: step 5 passes in new frame and time values, and step 9 serves end-of-frame waits. Results
 * come back through variables the coroutines hold by reference, such as a trace of strings,
 * counters or a count of live frames. Handles tell whether a task is still running.
 */
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Time.h"
#include "engine/core/Waits.h"

#include "tests/engine/LinkProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;

namespace {

using Owner = EngineTest::LinkProbe;

// Counts live instances, to see coroutine frames being destroyed.
struct FrameProbe {
    // Placed as a local in a coroutine, it counts up when the body first runs and down when the
    // frame is destroyed, even if the body never reached its end.
    explicit FrameProbe(int& live) : _live(live) { ++_live; }
    ~FrameProbe() { --_live; }
    int& _live;
};

// Drives the scheduler the way the runtime's frame does: step 5 then step 9,
// with game time advancing by `delta` (scaled) and real time by `realDelta`.
class TaskSchedulerTest : public testing::Test {
protected:
    TaskSchedulerTest() { Log::SetEcho(false); }
    ~TaskSchedulerTest() override { Log::SetEcho(true); }

    // The scheduler gets running totals, not deltas. A negative realDelta means real time moves by
    // delta too, while Frame(0.0f, 0.25f) is a stopped game with real time going on. The counter
    // goes up first, so the first call passes frame 1.
    void Step5(float delta = 0.25f, float realDelta = -1) {
        ++frame;
        gameTime += delta;
        realTime += realDelta < 0 ? delta : realDelta;
        scheduler.ResumeFrame(frame, gameTime, realTime);
    }
    void Step9() { scheduler.ResumeEndOfFrame(); }
    void Frame(float delta = 0.25f, float realDelta = -1) {
        Step5(delta, realDelta);
        Step9();
    }

    TaskScheduler scheduler;
    Owner owner;
    uint64_t frame = 0;
    double gameTime = 0;
    double realTime = 0;
    std::vector<std::string> trace;
    LogCapture log;
};

Task Steps(std::vector<std::string>& trace) {
    trace.push_back("first");
    co_await NextFrame{};
    trace.push_back("second");
    co_await NextFrame{};
    trace.push_back("third");
}

TEST_F(TaskSchedulerTest, StartRunsTheFirstStepInsideTheCallAndNextFrameWaitsForTheNextFrame) {
    const TaskHandle h = scheduler.Start(owner.Handle(), Steps(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(scheduler.IsRunning(h));

    Step5();  // the frame the task was started in (before step 5): too early
    EXPECT_EQ(trace.size(), 1u);
    Step9();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
    Frame();
    EXPECT_EQ(trace.back(), "third");
    EXPECT_FALSE(scheduler.IsRunning(h));
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

TEST_F(TaskSchedulerTest, OneFrameWaitsResumeOncePerFrameWhereverTheyBegan) {
    int fromStep5 = 0;
    int fromStep9 = 0;
    // The lambda captures nothing and takes its state as a parameter, because a coroutine keeps
    // parameters in its frame but reaches captures through the closure object, which must then
    // outlive it.
    auto everyFrame = [](int& n) -> Task {
        while (true) {
            co_await NextFrame{};
            ++n;
        }
    };
    auto afterEndOfFrame = [](int& n) -> Task {
        co_await EndOfFrame{};
        while (true) {
            co_await NextFrame{};  // begun at step 9: next frame's step 5
            ++n;
            co_await EndOfFrame{};
        }
    };
    Frame();
    scheduler.Start({}, everyFrame(fromStep5));
    scheduler.Start({}, afterEndOfFrame(fromStep9));
    // These are frames 2 to 6. Frame 2 is too early for the first task, which then counts in 3, 4,
    // 5 and 6. The second spends frame 2 reaching step 9 and counts in the same four.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(fromStep5, 4);
    EXPECT_EQ(fromStep9, 4);
}

TEST_F(TaskSchedulerTest, EndOfFrameResumesAtStep9OfTheSameFrameAndAgainOnlyNextFrame) {
    auto task = [](std::vector<std::string>& t) -> Task {
        while (true) {
            co_await EndOfFrame{};
            t.push_back("end");
        }
    };
    scheduler.Start({}, task(trace));
    Step5();
    EXPECT_TRUE(trace.empty());
    Step9();
    EXPECT_EQ(trace.size(), 1u);
    Step9();  // awaited again during step 9: not the same step
    Frame();
    EXPECT_EQ(trace.size(), 3u);
}

TEST_F(TaskSchedulerTest, AReusedSecondsWaitRestartsFromTheGameTimeAtEachAwait) {
    std::vector<uint64_t> resumedAt;
    auto task = [](std::vector<uint64_t>& out, const uint64_t& f) -> Task {
        WaitForSeconds pause{0.3f};
        while (true) {
            co_await pause;
            out.push_back(f);
        }
    };
    scheduler.Start(owner.Handle(), task(resumedAt, frame));
    // At 60 frames a second 0.3 s is 18 frames, and a new wait counts from the frame that ended
    // the last: 18, 36, 54. The next would be 72, past the 60 frames run.
    for (int i = 0; i < 60; ++i) Frame(1.0f / 60.0f);
    EXPECT_EQ(resumedAt, (std::vector<uint64_t>{18, 36, 54}));
}

TEST_F(TaskSchedulerTest, GameSecondsStopWithTheTimeScaleRealSecondsDoNot) {
    int game = 0;
    int real = 0;
    auto onGame = [](int& n) -> Task {
        co_await WaitForSeconds{0.5f};
        ++n;
    };
    auto onReal = [](int& n) -> Task {
        co_await WaitForSecondsRealtime{0.5f};
        ++n;
    };
    scheduler.Start({}, onGame(game));
    scheduler.Start({}, onReal(real));
    // Two frames of zero game time and 0.25 s real time end the real wait at 0.5 s while game time
    // is still 0. The two frames further down bring game time to 0.5 s.
    Frame(0.0f, 0.25f);
    EXPECT_EQ(real, 0);
    Frame(0.0f, 0.25f);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(game, 0);
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(game, 1);
}

TEST_F(TaskSchedulerTest, AClockGivesWaitsBegunBeforeStep5ThisFramesTimeAndCount) {
    Clock clock;
    scheduler.SetClock(&clock);
    std::vector<uint64_t> resumed;
    auto task = [](std::vector<uint64_t>& out, const Clock& c) -> Task {
        co_await WaitForSeconds{0.5f};
        out.push_back(c.frameCount);
        co_await NextFrame{};
        out.push_back(c.frameCount);
    };
    auto frameAt = [&](double time) {
        ++clock.frameCount;
        clock.time = time;
        clock.realtimeSinceStartup = time;
    };
    frameAt(10.0);  // step 1 of frame 1 at game time 10 s; the task starts at step 4
    scheduler.Start({}, task(resumed, clock));
    scheduler.ResumeFrame(clock.frameCount, clock.time, clock.realtimeSinceStartup);
    scheduler.ResumeEndOfFrame();
    frameAt(10.25);
    scheduler.ResumeFrame(clock.frameCount, clock.time, clock.realtimeSinceStartup);
    EXPECT_TRUE(resumed.empty());  // measured from 10 s, not from 0
    // 10.0 plus 0.5 is reached in frame 3, and the one-frame wait begun there ends in frame 4.
    frameAt(10.5);
    scheduler.ResumeFrame(clock.frameCount, clock.time, clock.realtimeSinceStartup);
    frameAt(10.75);
    scheduler.ResumeFrame(clock.frameCount, clock.time, clock.realtimeSinceStartup);
    EXPECT_EQ(resumed, (std::vector<uint64_t>{3, 4}));
}

TEST_F(TaskSchedulerTest, AConditionIsCheckedOncePerFrameAndATrueOneDoesNotWait) {
    int checks = 0;
    bool ready = false;
    auto task = [](std::vector<std::string>& t, int& n, bool& flag) -> Task {
        co_await WaitUntil{[] { return true; }};
        t.push_back("no wait");
        co_await WaitUntil{[&] {
            ++n;
            return flag;
        }};
        t.push_back("ready");
        co_await WaitWhile{[&] { return flag; }};
        t.push_back("released");
    };
    scheduler.Start({}, task(trace, checks, ready));
    EXPECT_EQ(trace, (std::vector<std::string>{"no wait"}));
    EXPECT_EQ(checks, 1);  // asked once as the wait began
    Frame();
    Frame();
    // One check as the wait began and one in each of the two frames. The frame right after Start
    // counts too, unlike for NextFrame.
    EXPECT_EQ(checks, 3);
    ready = true;
    Frame();
    EXPECT_EQ(trace.back(), "ready");
    ready = false;
    Frame();
    EXPECT_EQ(trace.back(), "released");
}

TEST_F(TaskSchedulerTest, ATaskAwaitingAnotherResumesInTheStepThatOtherEndsIn) {
    auto child = [](std::vector<std::string>& t) -> Task {
        t.push_back("child 1");
        co_await NextFrame{};
        t.push_back("child 2");
    };
    // This lambda captures by reference, so the named closure has to stay alive until the task
    // ends; a temporary one would leave the coroutine with dangling captures.
    auto parent = [&](std::vector<std::string>& t) -> Task {
        co_await scheduler.Start(owner.Handle(), child(t));
        t.push_back("parent after started child");
        co_await child(t);
        t.push_back("parent after nested child");
    };
    scheduler.Start(owner.Handle(), parent(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"child 1"}));
    // The first frame is too early for the child's wait. In the second the child ends, and in that
    // same step the parent goes on and runs the nested child to its own wait.
    Frame();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"child 1", "child 2", "parent after started child", "child 1"}));
    Frame();
    EXPECT_EQ(trace.back(), "parent after nested child");
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

TEST_F(TaskSchedulerTest, AwaitingAStoppedOrFinishedTaskGoesOn) {
    auto forever = []() -> Task {
        while (true) co_await NextFrame{};
    };
    const TaskHandle endless = scheduler.Start({}, forever());
    auto waiter = [](std::vector<std::string>& t, TaskHandle other) -> Task {
        co_await other;
        t.push_back("other ended");
        co_await other;  // already over: no wait
        t.push_back("again");
    };
    scheduler.Start({}, waiter(trace, endless));
    Frame();
    EXPECT_TRUE(trace.empty());
    // Stopping counts as ending for a waiter: by the end of the next frame it has gone on, and its
    // second await of the same handle passes straight through.
    scheduler.Stop(endless);
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"other ended", "again"}));
}

TEST_F(TaskSchedulerTest, AnOwnerThatStopsBeingActiveEndsItsTasksForGood) {
    int live = 0;
    int resumes = 0;
    auto task = [](int& l, int& n) -> Task {
        FrameProbe probe(l);
        while (true) {
            co_await NextFrame{};
            ++n;
        }
    };
    const TaskHandle h = scheduler.Start(owner.Handle(), task(live, resumes));
    Frame();
    Frame();
    EXPECT_EQ(resumes, 1);
    owner.active = false;
    // The owner is looked at when the task is due. An inactive one has the task destroyed, not
    // paused, so making it active again brings nothing back.
    Frame();
    EXPECT_FALSE(scheduler.IsRunning(h));
    EXPECT_EQ(live, 0);  // its frame and locals are gone
    owner.active = true;
    Frame();
    EXPECT_EQ(resumes, 1);

    auto gone = std::make_unique<Owner>();
    const TaskHandle g = scheduler.Start(gone->Handle(), task(live, resumes));
    gone.reset();
    Frame();
    Frame();  // checked when its wait is over
    EXPECT_FALSE(scheduler.IsRunning(g));
    EXPECT_EQ(live, 0);
}

TEST_F(TaskSchedulerTest, StopOwnedByEndsThatOwnersTasksAtOnceAndNoOthers) {
    Owner other;
    int live = 0;
    auto task = [](int& l) -> Task {
        FrameProbe probe(l);
        co_await WaitForSeconds{100};
    };
    const TaskHandle a = scheduler.Start(owner.Handle(), task(live));
    const TaskHandle b = scheduler.Start(owner.Handle(), task(live));
    const TaskHandle c = scheduler.Start(other.Handle(), task(live));
    // No frame runs between here and the checks, so the two tasks must be destroyed inside the
    // call, which takes live from 3 to 1.
    scheduler.StopOwnedBy(owner.Handle());
    EXPECT_FALSE(scheduler.IsRunning(a));
    EXPECT_FALSE(scheduler.IsRunning(b));
    EXPECT_TRUE(scheduler.IsRunning(c));
    EXPECT_EQ(live, 1);
}

TEST_F(TaskSchedulerTest, ATaskStartedOnAnInactiveOwnerIsRefusedWithAnError) {
    owner.active = false;
    const TaskHandle h = scheduler.Start(owner.Handle(), Steps(trace));
    EXPECT_TRUE(h.IsNone());
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not active"));
}

TEST_F(TaskSchedulerTest, AnEscapingExceptionIsLoggedAndEndsOnlyThatTask) {
    auto thrower = []() -> Task {
        co_await NextFrame{};
        throw std::runtime_error("rope table broken");
    };
    auto throwsAtOnce = []() -> Task {
        throw std::logic_error("bad start");
        // Unreachable, but a co_ keyword is what makes the lambda a coroutine; without it the
        // exception would leave the call itself and not get to the scheduler.
        co_return;
    };
    int ticks = 0;
    auto ticker = [](int& n) -> Task {
        while (true) {
            co_await NextFrame{};
            ++n;
        }
    };
    const TaskHandle early = scheduler.Start({}, throwsAtOnce());
    EXPECT_FALSE(scheduler.IsRunning(early));
    const TaskHandle late = scheduler.Start({}, thrower());
    scheduler.Start({}, ticker(ticks));
    Frame();
    Frame();
    Frame();
    EXPECT_FALSE(scheduler.IsRunning(late));
    // The ticker counts in frames 2 and 3, though the thrower failed in frame 2. The Exception
    // count of 2 is one entry for each throwing task.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(log.Count(LogLevel::Exception), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "rope table broken"));
}

TEST_F(TaskSchedulerTest, AThrowingConditionIsLoggedAndEndsItsTask) {
    auto task = []() -> Task {
        int calls = 0;
        // The first check happens as the wait begins and returns false; the second, in the next
        // frame, throws from the condition rather than from the task's own statements.
        co_await WaitUntil{[&]() -> bool {
            if (++calls > 1) throw std::runtime_error("condition failed");
            return false;
        }};
    };
    const TaskHandle h = scheduler.Start({}, task());
    Frame();
    EXPECT_FALSE(scheduler.IsRunning(h));
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "condition failed"));
}

TEST_F(TaskSchedulerTest, StoppingFromInsideEndsAtTheNextWait) {
    TaskHandle self;
    auto task = [&](std::vector<std::string>& t) -> Task {
        // self is filled in when Start returns, which is after the first step, so the task waits a
        // frame before reading it.
        co_await NextFrame{};
        // The task's own code is executing here, so its frame has to last until the next co_await,
        // where the task ends.
        scheduler.Stop(self);
        t.push_back("runs on to its wait");
        co_await NextFrame{};
        t.push_back("never");
    };
    self = scheduler.Start({}, task(trace));
    Frame();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"runs on to its wait"}));
    EXPECT_FALSE(scheduler.IsRunning(self));
}

TEST_F(TaskSchedulerTest, AHandleToAnEndedTaskStaysInertAfterItsSlotIsReused) {
    auto wait = []() -> Task { co_await WaitForSeconds{10}; };
    const TaskHandle old = scheduler.Start({}, wait());
    scheduler.Stop(old);
    const TaskHandle reused = scheduler.Start({}, wait());
    EXPECT_EQ(old.index, reused.index);
    EXPECT_FALSE(scheduler.IsRunning(old));
    scheduler.Stop(old);
    EXPECT_TRUE(scheduler.IsRunning(reused));
}

TEST(TaskSchedulerLifetime, DestroyingTheSchedulerFreesTasksMidWait) {
    int live = 0;
    auto task = [](int& l) -> Task {
        FrameProbe probe(l);
        co_await WaitForSeconds{100};
    };
    // Calling the coroutine does not run its body, so this task adds nothing to live, and the
    // count below is 2 and not 3.
    Task neverStarted = task(live);
    {
        TaskScheduler scheduler;
        scheduler.Start({}, task(live));
        scheduler.Start({}, task(live));
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 0);
    EXPECT_EQ(TaskScheduler::Current(), nullptr);
}

TEST(TaskSchedulerLifetime, AnEmptyTaskIsRefused) {
    Log::SetEcho(false);
    LogCapture log;
    TaskScheduler scheduler;
    Task none;
    EXPECT_TRUE(scheduler.Start({}, std::move(none)).IsNone());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "empty"));
    Log::SetEcho(true);
}

}  // namespace
