#pragma once
// GameObject: a named, layered, activatable node with a transform and
// components. A root object belongs to its scene (or template), a child to
// its parent; Destroy removes it at the end of the frame.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Scene;

class GameObject final : public Object {
public:
    // Creates an active object at the root of the active scene (or under parent).
    explicit GameObject(std::string name = "GameObject", Transform* parent = nullptr);
    ~GameObject() override;

    const std::string& Name() const override { return _name; }
    void SetName(std::string name) override { _name = std::move(name); }
    bool IsActiveForLinks() const override { return ActiveInHierarchy(); }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    int Layer() const { return _layer; }
    void SetLayer(int layer);
    // Process-wide: grows whenever some object's layer changes.
    static uint64_t LayerChangeCount();

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    Scene* GetScene() const;

    // Adds a component; if the object is active, Awake and OnEnable run inside the call.
    template <class T> T& AddComponent() {
        auto* c = new T();
        Attach(c);
        return *c;
    }
    template <class T> T* GetComponent() const {
        for (Component* c : _components)
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (Component* c : _components)
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    // Hierarchy order (depth-first, pre-order), starting with this object.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        Walk(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        Walk(includeInactive, [&](const GameObject& go) {
            for (Component* c : go._components)
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &_transform; t; t = t->Parent())
            if (auto* c = t->GetGameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    // Every component, the transform first.
    const std::vector<Component*>& Components() const { return _components; }

    // Visits this object and its descendants in hierarchy order; inactive
    // subtrees are skipped unless includeInactive. The visitor returns false to stop.
    template <class F> bool Walk(bool includeInactive, F&& visit) const {
        if (!includeInactive && !_activeSelf) return true;
        if (!visit(*this)) return false;
        for (Transform* child : _transform.Children())
            if (!child->GetGameObject().Walk(includeInactive, visit)) return false;
        return true;
    }

    // Whether this object is part of a loaded scene (not a template asset).
    bool IsInScene() const;

private:
    friend class Component;
    friend class Transform;
    friend class Runtime;
    friend class Scene;
    friend class HierarchyFile;
    struct NoScene {};
    GameObject(NoScene, std::string name);

    void Attach(Component* c);
    void Detach(Component* c);

    std::string _name;
    bool _activeSelf = true;
    int _layer = 0;
    Transform _transform;
    std::vector<Component*> _components;  // owned; [0] is the transform
    Scene* _scene = nullptr;              // for roots; children ask their root
    bool _callbacksOn = false;            // activation delivered to components
    bool _suspended = false;              // being built (load, instantiate): no callbacks yet
};

template <class T> T* Component::GetComponent() const { return _gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _gameObject->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace Engine
