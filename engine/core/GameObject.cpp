/*
 * Builds and tears down a node and decides when it counts as active. Activity is not stored but
 * worked out by climbing the parents to a root that has a scene, and both SetActive and Attach use
 * that answer to choose whether the runtime is told. Ownership runs downward: deleting an object
 * deletes its descendants and its components.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace Engine {

namespace {
uint64_t g_layerChanges = 0;
}

void GameObject::SetLayer(int layer) {
    if (layer == _layer) return;
    _layer = layer;
    ++g_layerChanges;
}

uint64_t GameObject::LayerChangeCount() { return g_layerChanges; }

GameObject::GameObject(NoScene, std::string name) : _name(std::move(name)) {
    _transform._gameObject = this;
    _components.push_back(&_transform);
}

GameObject::GameObject(std::string name, Transform* parent) : GameObject(NoScene{}, std::move(name)) {
    if (parent) {
        _transform.SetParent(parent, false);
    } else if (Runtime::HasCurrent() && Runtime::Current().ActiveScene()) {
        // With neither a parent nor an active scene, the object stays outside any scene and so
        // counts as inactive.
        Runtime::Current().ActiveScene()->AddRoot(this);
    }
}

GameObject::~GameObject() {
    // Children are owned by their parent; they must not detach from us while we go.
    for (Transform* child : _transform._children) {
        child->_parent = nullptr;
        delete &child->GetGameObject();
    }
    _transform._children.clear();
    // Entry 0 is the transform, a member and not a heap object, so deletion stops at index 1:
    // three entries delete 2, then 1.
    for (size_t i = _components.size(); i-- > 1;) delete _components[i];
    _components.clear();
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* g = this;;) {
        if (!g->_activeSelf || g->_suspended) return false;
        const Transform* p = g->_transform.Parent();
        if (!p) return g->_scene != nullptr;
        g = &p->GetGameObject();
    }
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    // Under an inactive parent both answers are false, so the flag changes without a callback.
    const bool was = ActiveInHierarchy();
    _activeSelf = active;
    const bool now = ActiveInHierarchy();
    if (was != now && Runtime::HasCurrent()) {
        if (now) Runtime::Current().OnActivated(*this);
        else Runtime::Current().OnDeactivated(*this);
    }
}

Scene* GameObject::GetScene() const {
    const Transform& root = const_cast<Transform&>(_transform).Root();
    return root.GetGameObject()._scene;
}

bool GameObject::IsInScene() const { return GetScene() != nullptr; }

void GameObject::Attach(Component* c) {
    c->_gameObject = this;
    _components.push_back(c);
    if (ActiveInHierarchy() && Runtime::HasCurrent()) Runtime::Current().ActivateComponent(*c);
}

void GameObject::Detach(Component* c) {
    auto it = std::find(_components.begin(), _components.end(), c);
    if (it != _components.end()) _components.erase(it);
}

}  // namespace Engine
