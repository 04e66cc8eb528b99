#pragma once
// What a frame task can co_await. Every wait is a small value that may be
// kept and awaited again; none allocates.
//
//   co_await NextFrame{};                  // step 5 of the next frame
//   co_await EndOfFrame{};                 // step 9 of this frame
//   co_await WaitForSeconds{0.3f};         // game time (scaled)
//   co_await WaitForSecondsRealtime{1};    // real time
//   co_await WaitUntil{[&] { return done; }};
//   co_await scheduler.Start(owner, Sub()); // until that task has ended
//   co_await Sub();                         // the same, on this task's owner

#include "engine/core/Task.h"
#include "engine/core/TaskScheduler.h"

#include <utility>

namespace Engine {

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { TaskScheduler::Of(h).WaitNextFrame(h); }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { TaskScheduler::Of(h).WaitEndOfFrame(h); }
    void await_resume() const noexcept {}
};

// Each co_await measures anew from the game time at which it begins.
struct WaitForSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { TaskScheduler::Of(h).WaitGameSeconds(h, seconds); }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { TaskScheduler::Of(h).WaitRealSeconds(h, seconds); }
    void await_resume() const noexcept {}
};

// Extension point for waits on other systems (a tween's end, a load): derive
// as `struct MyWait : PolledWait<MyWait> { bool IsOver() const; }`. IsOver is
// asked once when the wait begins (true: no wait at all), then once per frame
// at step 5.
template <class Self>
struct PolledWait {
    bool await_ready() const { return Me().IsOver(); }
    void await_suspend(Task::Handle h) const {
        TaskScheduler::Of(h).WaitPolled(h, static_cast<const void*>(&Me()), &Poll);
    }
    void await_resume() const noexcept {}

private:
    const Self& Me() const { return static_cast<const Self&>(*this); }
    static bool Poll(const void* context) { return static_cast<const Self*>(context)->IsOver(); }
};

template <class Predicate>
struct WaitUntil : PolledWait<WaitUntil<Predicate>> {
    explicit WaitUntil(Predicate p) : predicate(std::move(p)) {}
    bool IsOver() const { return static_cast<bool>(predicate()); }
    Predicate predicate;
};
template <class Predicate>
WaitUntil(Predicate) -> WaitUntil<Predicate>;

template <class Predicate>
struct WaitWhile : PolledWait<WaitWhile<Predicate>> {
    explicit WaitWhile(Predicate p) : predicate(std::move(p)) {}
    bool IsOver() const { return !static_cast<bool>(predicate()); }
    Predicate predicate;
};
template <class Predicate>
WaitWhile(Predicate) -> WaitWhile<Predicate>;

// co_await on a task handle: resumes once that task has ended (at once when
// it is not running).
struct TaskEndWait {
    TaskHandle task;
    bool await_ready() const noexcept { return task.IsNone(); }
    bool await_suspend(Task::Handle h) const {
        TaskScheduler& s = TaskScheduler::Of(h);
        if (!s.IsRunning(task)) return false;
        s.WaitTask(h, task);
        return true;
    }
    void await_resume() const noexcept {}
};
inline TaskEndWait operator co_await(TaskHandle task) noexcept { return TaskEndWait{task}; }

}  // namespace Engine
