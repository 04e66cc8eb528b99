#pragma once
// Component: the base of everything attached to a game object. Lifecycle
// callbacks run only while the component is enabled and its object is active
// in the hierarchy, in the frame order of the runtime (see Runtime.h).

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"

#include <string>
#include <vector>

namespace Engine {

class GameObject;
class Transform;
class Task;
struct TaskHandle;

class Component : public Object {
public:
    ~Component() override;

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;
    const std::string& Name() const override;
    void SetName(std::string name) override;
    bool IsActiveForLinks() const override;

    // Behaviour switch; the transform ignores it.
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and the object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    virtual const TypeInfo& Type() const = 0;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Starts a frame task owned by this component: it runs at once up to its
    // first wait and ends when this component is destroyed or its object is
    // deactivated.
    TaskHandle StartTask(Task task);
    void StopTask(TaskHandle handle);
    void StopAllTasks();

    // Lifecycle, in the runtime's frame order.
    virtual void Awake() {}  // once, when first active
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}  // once, before the first update
    virtual void Update() {}
    virtual void FixedUpdate() {}  // every physics step
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}  // only if Awake ran
    // Every physics step while another collider stays inside a trigger that
    // this object or the other one carries.
    virtual void OnTriggerStay(Component& /*otherCollider*/) {}

    // Field declaration: the base declares none.
    template <class Self> static void DeclareFields(FieldList<Self>&) {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Runtime;
    friend class HierarchyFile;
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _callbacksOn = false;       // OnEnable delivered without a matching OnDisable
    uint8_t _frameCallbacks = 0xFF;  // TypeInfo::frameCallbacks of the type
    int _listIndex = -1;             // slot in the runtime's behaviour list
};

}  // namespace Engine
