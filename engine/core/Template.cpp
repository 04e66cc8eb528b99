/*
 * Owns the hierarchy stored in a template and makes copies of it or of another object. The
 * Instantiate overloads all lead to Copy, which clones the hierarchy, renames the clone and passes
 * it to Place. Place links it to a parent or the active scene, sets the pose if one was given, and
 * calls HierarchyFile::Resume last.
 */
#include "engine/core/Template.h"

#include "engine/core/GameObject.h"
#include "engine/core/HierarchyFile.h"
#include "engine/core/Registration.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace Engine {

const TypeInfo& Template::StaticType() {
    static const TypeInfo& info = TypeRegistry::Add("Template", typeid(Template));
    return info;
}

Template::~Template() { delete _root; }

void Template::SetRoot(GameObject* root) {
    // Without this test, setting the same root again would delete it and keep a dangling pointer.
    if (_root == root) return;
    delete _root;
    _root = root;
}

namespace {
GameObject* Place(GameObject* copy, Transform* parent, const Vector3* position, const Quaternion* rotation) {
    if (parent) {
        copy->GetTransform().SetParent(parent, false);
    } else if (Runtime::HasCurrent()) {
        Runtime::Current().ActiveScene()->AddRoot(copy);
    }
    // Position and rotation are either both given or both null, so one test is enough. They are
    // world values and need the parent linked first.
    if (position) copy->GetTransform().SetPositionAndRotation(*position, *rotation);
    HierarchyFile::Resume(*copy);
    return copy;
}

GameObject* Copy(const GameObject& original, Transform* parent, const Vector3* p, const Quaternion* r) {
    GameObject* copy = HierarchyFile::Clone(original);
    copy->SetName(original.Name() + "(Clone)");
    return Place(copy, parent, p, r);
}
}  // namespace

GameObject* Instantiate(const GameObject& original, Transform* parent) { return Copy(original, parent, nullptr, nullptr); }

GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    return Copy(original, parent, &position, &rotation);
}

GameObject* Instantiate(const Template& original, Transform* parent) {
    return original.Root() ? Instantiate(*original.Root(), parent) : nullptr;
}

GameObject* Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    return original.Root() ? Instantiate(*original.Root(), position, rotation, parent) : nullptr;
}

}  // namespace Engine
