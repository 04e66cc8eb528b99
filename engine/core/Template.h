#pragma once
// A template: a stored object hierarchy that Instantiate copies. Its objects
// never receive lifecycle callbacks and belong to no scene.

#include "engine/core/DataAsset.h"

#include <memory>

namespace Engine {

class GameObject;
class Transform;

class Template final : public DataAsset {
public:
    static const TypeInfo& StaticType();
    const TypeInfo& Type() const override { return StaticType(); }
    ~Template() override;

    GameObject* Root() const { return _root; }
    // Takes ownership of a hierarchy (its root must not be in a scene).
    void SetRoot(GameObject* root);

private:
    GameObject* _root = nullptr;
};

// Deep copy: every reference inside the original is remapped to the copy,
// references to outside objects are kept. Creation callbacks run inside the
// call (when the copy is active). The copy is named "<name>(Clone)".
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const Template& original, Transform* parent = nullptr);
GameObject* Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

}  // namespace Engine
