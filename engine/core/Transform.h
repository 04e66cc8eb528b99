#pragma once
// Transform: local position, rotation and scale relative to the parent, with
// an ordered list of children. World values are derived on demand and cached.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string_view>
#include <vector>

namespace Engine {

class Transform final : public Component {
public:
    static const TypeInfo& StaticType();
    const TypeInfo& Type() const override { return StaticType(); }

    Transform* Parent() const { return _parent; }
    // Keeps the world placement unless worldPositionStays is false.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t ChildCount() const { return _children.size(); }
    Transform* GetChild(size_t index) const { return _children[index]; }
    const std::vector<Transform*>& Children() const { return _children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform& Root();
    // Path of names below this transform, "Arm/Hand"; the first match at each level.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

    const Vector3& LocalPosition() const { return _localPosition; }
    const Quaternion& LocalRotation() const { return _localRotation; }
    const Vector3& LocalScale() const { return _localScale; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 LossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 EulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);

    Vector3 Forward() const;
    Vector3 Up() const;
    Vector3 Right() const;

    const Matrix4x4& LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const;
    // Scale, then rotation, then translation, up the chain.
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;  // rotation only
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;  // scale and rotation
    Vector3 InverseTransformVector(const Vector3& v) const;

    // Grows whenever this transform's world placement changes (its own or an
    // ancestor's), so followers (physics anchors, renderers) can poll cheaply.
    uint64_t ChangeCount() const { return _changeCount; }
    // Process-wide: grows with every placement change of any transform, and
    // with every change of parent, so that a follower of many transforms can
    // tell at once that none of them moved.
    static uint64_t AnyChangeCount() { return s_anyChanges; }
    static uint64_t ParentChangeCount() { return s_parentChanges; }

    template <class Self> static void DeclareFields(FieldList<Self>&) {}

private:
    friend class GameObject;
    friend class Runtime;
    friend class HierarchyFile;
    void Invalidate();
    void RemoveChild(Transform* child);

    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition{0.0f};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1.0f};
    mutable Matrix4x4 _localToWorld{1.0f};
    mutable Quaternion _worldRotation{1, 0, 0, 0};
    mutable bool _worldDirty = true;
    uint64_t _changeCount = 0;
    static uint64_t s_anyChanges;
    static uint64_t s_parentChanges;
};

}  // namespace Engine
