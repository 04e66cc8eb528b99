/*
 * Keeps each started coroutine in a reusable slot and resumes it once the wait recorded there is
 * over. Start fills a slot and runs the first step; the awaiters record a wait through BeginWait,
 * a frame pass tests it, Resume runs the next step and Finish frees the slot. Each wait takes a
 * serial number, by which a pass tells older waits from those begun while it runs. The slot vector
 * can grow during a step, so a reference into it must not be kept across a resume.
 */
#include "engine/core/TaskScheduler.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

#include <exception>

namespace Engine {

namespace {
TaskScheduler* currentScheduler = nullptr;

// Sums of fixed frame deltas land a hair short of round targets (18 frames
// of 1/60 s against 0.3 s); within this many seconds a target counts as met.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

TaskScheduler::TaskScheduler() {
    if (!currentScheduler) currentScheduler = this;
}

TaskScheduler::~TaskScheduler() {
    // Set first, so that Start refuses tasks which the destructors of ending frames try to start.
    _shuttingDown = true;
    for (uint32_t i = 0; i < _slots.size(); ++i) {
        if (_slots[i].live) Finish(i);
    }
    if (currentScheduler == this) currentScheduler = nullptr;
}

TaskScheduler* TaskScheduler::Current() { return currentScheduler; }
void TaskScheduler::SetCurrent(TaskScheduler* scheduler) { currentScheduler = scheduler; }

void TaskScheduler::Reserve(size_t tasks) {
    _slots.reserve(tasks);
    _free.reserve(tasks);
}

TaskHandle TaskScheduler::Start(ObjectHandle owner, Task task) {
    if (!task.IsValid()) {
        Log::Error("TaskScheduler.Start: the task is empty (already started or moved from)");
        return {};
    }
    if (_shuttingDown) return {};
    if (!owner.IsNone() && ObjectRegistry::QueryLink(owner) != LinkState::Active) {
        const Object* o = ObjectRegistry::Resolve(owner);
        Log::Error("TaskScheduler.Start: frame task not started because its owner '{}' is {}",
                   o ? o->Name() : std::string("(none)"), o ? "not active" : "gone");
        return {};  // the Task's destructor frees the frame
    }
    uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    Slot& s = _slots[index];
    // Release empties the Task, so its destructor does not destroy the frame that the slot now
    // owns.
    s.coroutine = task.Release();
    s.coroutine.promise().scheduler = this;
    s.coroutine.promise().slot = index;
    s.owner = owner;
    s.live = true;
    s.wait = WaitKind::None;
    s.resuming = false;
    s.stopRequested = false;
    ++_running;
    // Slot 0 gets index 1, as index 0 means none. The handle is made before Resume because the
    // first step may already end the task and raise the slot's generation.
    const TaskHandle handle{index + 1, s.generation};
    Resume(index);
    return handle;
}

bool TaskScheduler::IsRunning(TaskHandle task) const {
    if (task.IsNone() || task.index > _slots.size()) return false;
    const Slot& s = _slots[task.index - 1];
    return s.live && s.generation == task.generation;
}

void TaskScheduler::Stop(TaskHandle task) {
    if (!IsRunning(task)) return;
    const uint32_t index = task.index - 1;
    // A running coroutine must not be destroyed, so a task on the resume stack is only marked
    // here; Resume finishes it when control comes back.
    if (_slots[index].resuming) {
        _slots[index].stopRequested = true;
    } else {
        Finish(index);
    }
}

void TaskScheduler::StopOwnedBy(ObjectHandle owner) {
    if (owner.IsNone()) return;
    // Finish may run destructors that start tasks: index, never hold a slot.
    for (uint32_t i = 0; i < _slots.size(); ++i) {
        if (_slots[i].live && _slots[i].owner == owner) Stop({i + 1, _slots[i].generation});
    }
}

uint64_t TaskScheduler::NowFrame() const {
    if (_clock) return _clock->frameCount;
    // After the end-of-frame pass of frame 7 this gives 8, so a next-frame wait begun then is over
    // in frame 9, not in frame 8.
    return _frameCount + (_afterEndOfFrame ? 1 : 0);
}

double TaskScheduler::NowGameTime() const { return _clock ? _clock->time : _gameTime; }
double TaskScheduler::NowRealTime() const { return _clock ? _clock->realtimeSinceStartup : _realTime; }

TaskScheduler::Slot& TaskScheduler::BeginWait(Task::Handle coroutine, WaitKind kind) {
    Slot& s = _slots[coroutine.promise().slot];
    s.wait = kind;
    s.waitSerial = _waitSerial++;
    return s;
}

void TaskScheduler::WaitNextFrame(Task::Handle coroutine) {
    BeginWait(coroutine, WaitKind::NextFrame).waitFrame = NowFrame();
}

void TaskScheduler::WaitEndOfFrame(Task::Handle coroutine) { BeginWait(coroutine, WaitKind::EndOfFrame); }

void TaskScheduler::WaitGameSeconds(Task::Handle coroutine, double seconds) {
    // Measured from now, not from the previous target, so overshoot adds up: repeated waits of 0.3
    // s in frames of 0.25 s take 0.5 s each.
    BeginWait(coroutine, WaitKind::GameTime).target = NowGameTime() + seconds;
}

void TaskScheduler::WaitRealSeconds(Task::Handle coroutine, double seconds) {
    BeginWait(coroutine, WaitKind::RealTime).target = NowRealTime() + seconds;
}

void TaskScheduler::WaitPolled(Task::Handle coroutine, const void* context, PollFunction poll) {
    Slot& s = BeginWait(coroutine, WaitKind::Polled);
    s.pollContext = context;
    s.poll = poll;
}

void TaskScheduler::WaitTask(Task::Handle coroutine, TaskHandle other) {
    BeginWait(coroutine, WaitKind::Task).awaited = other;
}

ObjectHandle TaskScheduler::OwnerOf(Task::Handle coroutine) const {
    return _slots[coroutine.promise().slot].owner;
}

bool TaskScheduler::OwnerActive(const Slot& slot) const {
    return slot.owner.IsNone() || ObjectRegistry::QueryLink(slot.owner) == LinkState::Active;
}

bool TaskScheduler::WaitOver(Slot& s, uint32_t index) {
    switch (s.wait) {
        case WaitKind::NextFrame: return s.waitFrame < _frameCount;
        case WaitKind::GameTime: return _gameTime + kTimeTolerance >= s.target;
        case WaitKind::RealTime: return _realTime + kTimeTolerance >= s.target;
        case WaitKind::Task: return !IsRunning(s.awaited);
        case WaitKind::Polled:
            try {
                return s.poll(s.pollContext);
            } catch (const std::exception& e) {
                Log::Exception(e);
            } catch (...) {
                Log::Error("Frame task wait condition threw an exception that is not a std::exception");
            }
            // A condition that throws ends its task; returning false keeps the caller from
            // resuming the freed slot.
            Finish(index);
            return false;
        case WaitKind::None:
        case WaitKind::EndOfFrame: return false;
    }
    return false;
}

void TaskScheduler::Resume(uint32_t index) {
    Task::Handle coroutine = _slots[index].coroutine;
    // Cleared before the step runs, because the step writes its next wait into the same field.
    _slots[index].wait = WaitKind::None;
    _slots[index].resuming = true;
    coroutine.resume();
    // The task may have started others: the slot vector can have moved.
    Slot& s = _slots[index];
    s.resuming = false;
    if (coroutine.done() || s.stopRequested) Finish(index);
}

void TaskScheduler::Finish(uint32_t index) {
    Slot& s = _slots[index];
    Task::Handle coroutine = s.coroutine;
    // The slot is emptied and its generation raised before the frame is destroyed, so the frame's
    // destructors already see the task as ended and may reuse the slot through Start.
    s.coroutine = {};
    s.live = false;
    s.wait = WaitKind::None;
    s.stopRequested = false;
    s.pollContext = nullptr;
    s.poll = nullptr;
    if (++s.generation == 0) s.generation = 1;
    _free.push_back(index);
    --_running;
    _taskEnded = true;
    // Last: the frame's destructors may reach back into the scheduler.
    if (coroutine) coroutine.destroy();
}

void TaskScheduler::ResumeFrame(uint64_t frameCount, double gameTime, double realTime) {
    _frameCount = frameCount;
    _gameTime = gameTime;
    _realTime = realTime;
    _afterEndOfFrame = false;
    // Waits begun from here on get this serial or a higher one and are skipped by the first loop,
    // so a task that waits again is not resumed twice by it, even if its new wait is already over.
    const uint64_t passStart = _waitSerial;
    _taskEnded = false;
    // Tasks started during the pass land behind `count` or in freed slots;
    // their waits began after passStart either way.
    const uint32_t count = static_cast<uint32_t>(_slots.size());
    for (uint32_t i = 0; i < count; ++i) {
        Slot& s = _slots[i];
        if (!s.live || s.wait == WaitKind::None || s.wait == WaitKind::EndOfFrame) continue;
        if (s.waitSerial >= passStart) continue;
        if (!WaitOver(s, i)) continue;
        // Indexed afresh, since a polled condition may have started tasks and moved the slots.
        if (!OwnerActive(_slots[i])) {
            Finish(i);
            continue;
        }
        Resume(i);
    }
    // Waiters of tasks that ended during this step go on within it.
    while (_taskEnded) {
        _taskEnded = false;
        for (uint32_t i = 0; i < _slots.size(); ++i) {
            Slot& s = _slots[i];
            if (!s.live || s.wait != WaitKind::Task || IsRunning(s.awaited)) continue;
            if (!OwnerActive(s)) {
                Finish(i);
                continue;
            }
            Resume(i);
        }
    }
}

void TaskScheduler::ResumeEndOfFrame() {
    const uint64_t passStart = _waitSerial;
    const uint32_t count = static_cast<uint32_t>(_slots.size());
    for (uint32_t i = 0; i < count; ++i) {
        Slot& s = _slots[i];
        if (!s.live || s.wait != WaitKind::EndOfFrame || s.waitSerial >= passStart) continue;
        if (!OwnerActive(s)) {
            Finish(i);
            continue;
        }
        Resume(i);
    }
    // Set after the loop: without a clock, a next-frame wait begun inside this pass still takes
    // the current frame's count and is over in the next frame.
    _afterEndOfFrame = true;
}

}  // namespace Engine
