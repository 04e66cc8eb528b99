/*
 * Forwards a component's name, transform and activity queries to its game object, and its enable
 * changes and tasks to the current runtime. The name and transform calls need an attached object;
 * the activity checks accept none and answer false.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Task.h"
#include "engine/core/TaskScheduler.h"

namespace Engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return _gameObject->GetTransform(); }
const std::string& Component::Name() const { return _gameObject->Name(); }
void Component::SetName(std::string name) { _gameObject->SetName(std::move(name)); }
bool Component::IsActiveForLinks() const { return _gameObject && _gameObject->ActiveInHierarchy(); }
bool Component::IsActiveAndEnabled() const { return _enabled && _gameObject && _gameObject->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    // Stored before the runtime is told, so callbacks already see the new state. On an inactive
    // object only the flag changes.
    _enabled = enabled;
    if (!_gameObject || !_gameObject->ActiveInHierarchy() || !Runtime::HasCurrent()) return;
    if (enabled) Runtime::Current().ActivateComponent(*this);
    else Runtime::Current().DeactivateComponent(*this);
}

// The component's handle is recorded as the task's owner, which is the key StopAllTasks stops by.
TaskHandle Component::StartTask(Task task) { return Runtime::Current().Tasks().Start(Handle(), std::move(task)); }
void Component::StopTask(TaskHandle handle) { Runtime::Current().Tasks().Stop(handle); }
void Component::StopAllTasks() { Runtime::Current().Tasks().StopOwnedBy(Handle()); }

}  // namespace Engine
