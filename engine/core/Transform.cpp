/*
 * Holds an object's local position, rotation and scale and its place in the tree, and works out
 * world values on demand. Setters store local values, converting world input through the parent,
 * and then call Invalidate, which marks the whole subtree. The next world read rebuilds the cached
 * matrix and rotation, asking the parent for its own first. SetParent also moves the object
 * between child lists and scene roots and tells the runtime when its active state changes.
 */
#include "engine/core/Transform.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registration.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace Engine {

TANGLET_REGISTER_COMPONENT(Transform)

uint64_t Transform::s_anyChanges = 0;
uint64_t Transform::s_parentChanges = 0;

void Transform::Invalidate() {
    _worldDirty = true;
    ++_changeCount;
    ++s_anyChanges;
    // Does not stop at children already marked dirty, so each descendant's change count rises with
    // every change above it.
    for (Transform* c : _children) c->Invalidate();
}

const Matrix4x4& Transform::LocalToWorldMatrix() const {
    if (_worldDirty) {
        const Matrix4x4 local = Math::TRS(_localPosition, _localRotation, _localScale);
        _localToWorld = _parent ? _parent->LocalToWorldMatrix() * local : local;
        // Built from quaternions alone, so scale in the matrix cannot distort it. The parent's
        // cache was refreshed by the line above.
        _worldRotation = _parent ? _parent->Rotation() * _localRotation : _localRotation;
        _worldDirty = false;
    }
    return _localToWorld;
}

Matrix4x4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vector3 Transform::Position() const { return Vector3(LocalToWorldMatrix()[3]); }

Quaternion Transform::Rotation() const {
    // Called for its side effect: it brings _worldRotation up to date.
    LocalToWorldMatrix();
    return _worldRotation;
}

// Multiplies the scales up the chain, 2 under a parent of 3 giving 6, and ignores rotation, so it
// is only approximate for a rotated child of an unevenly scaled parent.
Vector3 Transform::LossyScale() const {
    Vector3 s = _localScale;
    for (const Transform* p = _parent; p; p = p->_parent) s *= p->_localScale;
    return s;
}

void Transform::SetLocalPosition(const Vector3& p) {
    _localPosition = p;
    Invalidate();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalized because a quaternion that is not of unit length would not act as a pure rotation.
    _localRotation = glm::normalize(q);
    Invalidate();
}

void Transform::SetLocalScale(const Vector3& s) {
    _localScale = s;
    Invalidate();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    _localPosition = p;
    _localRotation = glm::normalize(q);
    Invalidate();
}

Vector3 Transform::LocalEulerAngles() const { return Math::EulerAngles(_localRotation); }
void Transform::SetLocalEulerAngles(const Vector3& d) { SetLocalRotation(Math::Euler(d)); }
Vector3 Transform::EulerAngles() const { return Math::EulerAngles(Rotation()); }
void Transform::SetEulerAngles(const Vector3& d) { SetRotation(Math::Euler(d)); }

void Transform::SetPosition(const Vector3& p) {
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
    Invalidate();
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent times local, so the parent's inverse goes on the left: a target of
    // 120 degrees under a parent at 90 about the same axis leaves 30.
    _localRotation = glm::normalize(_parent ? glm::inverse(_parent->Rotation()) * q : q);
    Invalidate();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (_parent) {
        _localPosition = _parent->InverseTransformPoint(p);
        _localRotation = glm::normalize(glm::inverse(_parent->Rotation()) * q);
    } else {
        _localPosition = p;
        _localRotation = glm::normalize(q);
    }
    Invalidate();
}

Vector3 Transform::Forward() const { return Rotation() * Math::Forward(); }
Vector3 Transform::Up() const { return Rotation() * Math::Up(); }
Vector3 Transform::Right() const { return Rotation() * Math::Right(); }

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(LocalToWorldMatrix() * Vector4(p, 1.0f)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    // Undo each level in turn rather than inverting the matrix: exact for the
    // common unscaled case and well defined for zero-free scales.
    const Vector3 local = _parent ? _parent->InverseTransformPoint(p) : p;
    // Undoes position, rotation and scale in that order. With position 10, no rotation and scale
    // 2, a parent-space 14 becomes (14 - 10) / 2 = 2.
    return (glm::inverse(_localRotation) * (local - _localPosition)) / _localScale;
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return Rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(Rotation()) * d; }
// The fourth component 0 leaves out translation; rotation and scale still apply.
Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(LocalToWorldMatrix() * Vector4(v, 0.0f)); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    const Vector3 local = _parent ? _parent->InverseTransformVector(v) : v;
    return (glm::inverse(_localRotation) * local) / _localScale;
}

void Transform::RemoveChild(Transform* child) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) _children.erase(it);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    for (Transform* p = parent; p; p = p->_parent)
        if (p == this) return;  // would make a cycle
    GameObject& go = GetGameObject();
    const bool wasActive = go.ActiveInHierarchy();
    // World values must be read while the old parent is still linked, as they depend on the chain
    // above.
    const Vector3 worldPos = Position();
    const Quaternion worldRot = Rotation();
    const Vector3 worldScale = LossyScale();

    // Also read before unlinking, so an object that loses its parent becomes a root of the scene
    // it was in; the active scene is only the fallback.
    Scene* scene = go.GetScene();
    if (_parent) {
        _parent->RemoveChild(this);
    } else if (go._scene) {
        go._scene->RemoveRoot(&go);
    }
    _parent = parent;
    ++s_parentChanges;
    if (parent) {
        parent->_children.push_back(this);
    } else {
        Scene* target = scene ? scene : (Runtime::HasCurrent() ? Runtime::Current().ActiveScene() : nullptr);
        if (target) target->AddRoot(&go);
    }
    if (worldPositionStays) {
        _localPosition = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
        _localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * worldRot : worldRot);
        const Vector3 ps = parent ? parent->LossyScale() : Vector3{1.0f};
        // A world scale of 6 under a parent of 3 becomes a local 2. Without worldPositionStays the
        // local values stay and the object moves along with its new parent.
        _localScale = worldScale / ps;
    }
    Invalidate();
    const bool nowActive = go.ActiveInHierarchy();
    // Moving under an inactive parent, or out of one, can flip the active state. The runtime hears
    // of it last, when links and pose are final.
    if (Runtime::HasCurrent() && wasActive != nowActive) {
        if (nowActive) Runtime::Current().OnActivated(go);
        else Runtime::Current().OnDeactivated(go);
    }
}

int Transform::GetSiblingIndex() const {
    if (_parent) {
        auto& c = _parent->_children;
        return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
    }
    const GameObject& go = GetGameObject();
    if (!go._scene) return 0;
    auto& r = go._scene->_roots;
    return static_cast<int>(std::find(r.begin(), r.end(), &go) - r.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& c = _parent->_children;
    c.erase(std::find(c.begin(), c.end(), this));
    // Clamped after the erase, so the size itself is a valid index and means the end: among 4
    // children, index 9 becomes 3, the last place.
    index = std::clamp(index, 0, static_cast<int>(c.size()));
    c.insert(c.begin() + index, this);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

// Each round matches one path part against direct children only, and the first child of that name
// wins: "Arm/Hand" looks for Arm here, then for Hand below it. An empty path returns this
// transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->_children)
            if (c->Name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor) return true;
    return false;
}

}  // namespace Engine
