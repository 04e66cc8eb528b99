/*
 * Logs exceptions that leave a task, frees the coroutine frame a Task still holds, and starts an
 * awaited sub-task under its parent's owner.
 */
#include "engine/core/Task.h"

#include "engine/core/Log.h"
#include "engine/core/TaskScheduler.h"

#include <exception>

namespace Engine {

void Task::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Exception(e);
    } catch (...) {
        Log::Error("Frame task ended by an exception that is not a std::exception");
    }
}

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (_coroutine) _coroutine.destroy();
        _coroutine = std::exchange(other._coroutine, {});
    }
    return *this;
}

Task::~Task() {
    if (_coroutine) _coroutine.destroy();
}

bool Task::SubTaskAwaiter::await_suspend(Handle parent) {
    TaskScheduler& scheduler = TaskScheduler::Of(parent);
    const TaskHandle child = scheduler.Start(scheduler.OwnerOf(parent), std::move(task));
    // A child that was refused by Start reads as not running too; returning false lets the parent
    // go on at once.
    if (!scheduler.IsRunning(child)) return false;  // ended within its first step
    scheduler.WaitTask(parent, child);
    return true;
}

}  // namespace Engine
