#pragma once
// Runs frame tasks: starts them, keeps their waits and resumes them at the
// frame's two task steps (step 5: one frame, seconds, conditions, other tasks
// and tweens; step 9: end of frame). Tasks belong to an owner object and end
// for good when it is deactivated or destroyed.

#include "engine/core/ObjectHandle.h"
#include "engine/core/Task.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

struct Clock;

class TaskScheduler {
public:
    TaskScheduler();   // becomes the current scheduler when there is none
    ~TaskScheduler();  // ends every task that is still running
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // The scheduler that awaiters and components reach by default.
    static TaskScheduler* Current();
    static void SetCurrent(TaskScheduler* scheduler);

    // The runtime's clock, read whenever a wait begins so that waits begun
    // before step 5 measure from this frame's game time and count. Without a
    // clock the values of the last ResumeFrame are used, and anything after
    // ResumeEndOfFrame counts as the next frame. Not owned.
    void SetClock(const Clock* clock) { _clock = clock; }

    // Runs the task at once, inside this call, up to its first wait. The
    // owner must be active (or none: a task without an owner); an empty task
    // or an inactive owner is refused with a logged error (none handle).
    TaskHandle Start(ObjectHandle owner, Task task);
    // Ends the task for good; a task that stops itself (or an ancestor on
    // the resume stack) ends at its next wait.
    void Stop(TaskHandle task);
    // Ends every task of the owner (deactivation, destruction).
    void StopOwnedBy(ObjectHandle owner);
    bool IsRunning(TaskHandle task) const;
    size_t RunningCount() const { return _running; }
    void Reserve(size_t tasks);

    // Frame step 5. Times in seconds. Resumes, in start order, the tasks
    // whose wait began before this call and is over; a task whose owner is
    // no longer active is ended instead. Tasks waiting on a task that ends
    // during this step resume within it.
    void ResumeFrame(uint64_t frameCount, double gameTime, double realTime);
    // Frame step 9: end-of-frame waits begun before this call.
    void ResumeEndOfFrame();

    // --- used by the awaiters of Waits.h ---
    using PollFunction = bool (*)(const void* context);
    static TaskScheduler& Of(Task::Handle coroutine) { return *coroutine.promise().scheduler; }
    void WaitNextFrame(Task::Handle coroutine);
    void WaitEndOfFrame(Task::Handle coroutine);
    void WaitGameSeconds(Task::Handle coroutine, double seconds);
    void WaitRealSeconds(Task::Handle coroutine, double seconds);
    // Polled once per frame at step 5 until poll(context) is true; context
    // must live as long as the wait (it is the awaiter in the coroutine frame).
    void WaitPolled(Task::Handle coroutine, const void* context, PollFunction poll);
    void WaitTask(Task::Handle coroutine, TaskHandle other);
    ObjectHandle OwnerOf(Task::Handle coroutine) const;

private:
    enum class WaitKind : uint8_t { None,
                                    NextFrame,
                                    EndOfFrame,
                                    GameTime,
                                    RealTime,
                                    Polled,
                                    Task };
    struct Slot {
        Task::Handle coroutine;
        ObjectHandle owner;
        uint32_t generation = 1;
        WaitKind wait = WaitKind::None;
        bool live = false;
        bool resuming = false;       // on the resume stack right now
        bool stopRequested = false;  // end at the next wait
        uint64_t waitSerial = 0;     // order in which waits began
        uint64_t waitFrame = 0;
        double target = 0;  // seconds, game or real time
        const void* pollContext = nullptr;
        PollFunction poll = nullptr;
        TaskHandle awaited;
    };

    Slot& BeginWait(Task::Handle coroutine, WaitKind kind);
    uint64_t NowFrame() const;
    double NowGameTime() const;
    double NowRealTime() const;
    bool OwnerActive(const Slot& slot) const;
    bool WaitOver(Slot& slot, uint32_t index);
    void Resume(uint32_t index);
    void Finish(uint32_t index);

    std::vector<Slot> _slots;
    std::vector<uint32_t> _free;
    size_t _running = 0;
    const Clock* _clock = nullptr;
    uint64_t _frameCount = 0;
    double _gameTime = 0;
    double _realTime = 0;
    bool _afterEndOfFrame = true;  // made between frames: starts count as the first frame's
    uint64_t _waitSerial = 0;
    bool _taskEnded = false;
    bool _shuttingDown = false;
};

}  // namespace Engine
