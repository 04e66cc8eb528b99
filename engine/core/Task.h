#pragma once
// Frame tasks: C++20 coroutines that run on the main thread across frames and
// go on only at their waits (engine/core/Waits.h). A Task is inert until a
// TaskScheduler starts it; starting runs it at once up to its first wait.
//
//   Task CheckComplete() {
//       WaitForSeconds pause{0.3f};
//       while (true) { co_await pause; ... }
//   }
//   scheduler.Start(Handle(), CheckComplete());

#include "engine/core/Coroutine.h"
#include "engine/core/ObjectHandle.h"

#include <cstdint>
#include <utility>

namespace Engine {

class TaskScheduler;

// Weak handle to a started task; reads as not running once the task ended,
// even after its slot was reused (generation check).
struct TaskHandle {
    uint32_t index = 0;  // 0 is the none handle
    uint32_t generation = 0;

    bool IsNone() const { return index == 0; }
    friend bool operator==(const TaskHandle&, const TaskHandle&) = default;
};

class Task {
public:
    struct promise_type {
        TaskScheduler* scheduler = nullptr;  // set by TaskScheduler::Start
        uint32_t slot = 0;

        Task get_return_object() noexcept { return Task(Handle::from_promise(*this)); }
        // Suspended until the scheduler starts it, so that Start is the one
        // place where a task's first step runs.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Kept alive after the last statement; the scheduler destroys it.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // Logged at once; the task then ends like a finished one.
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& other) noexcept : _coroutine(std::exchange(other._coroutine, {})) {}
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    // A task that was never started is destroyed with its frame.
    ~Task();

    bool IsValid() const { return static_cast<bool>(_coroutine); }
    // Hands the coroutine over (to the scheduler); the Task becomes empty.
    Handle Release() { return std::exchange(_coroutine, {}); }

    // `co_await SubTask()` inside a task: starts the sub-task on the same
    // scheduler and owner and resumes once it has ended.
    struct SubTaskAwaiter;
    SubTaskAwaiter operator co_await() && noexcept;

private:
    explicit Task(Handle coroutine) : _coroutine(coroutine) {}
    Handle _coroutine;
};

struct Task::SubTaskAwaiter {
    Task task;
    bool await_ready() const noexcept { return !task.IsValid(); }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
};

inline Task::SubTaskAwaiter Task::operator co_await() && noexcept { return SubTaskAwaiter{std::move(*this)}; }

}  // namespace Engine
