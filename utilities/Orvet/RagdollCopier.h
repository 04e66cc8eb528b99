#pragma once
// RagdollCopier: sits on a ragdoll and copies collider shapes and joint
// settings onto it from a reference ragdoll whose bones have the same names
// (matched by path below each root). An authoring aid.

#include "engine/core/Ref.h"
#include "engine/core/Component.h"
#include "engine/core/Registration.h"

namespace Orvet {

class RagdollCopier : public Engine::Component {
    TANGLET_COMPONENT(RagdollCopier)
public:
    template <class Self>
    static void DeclareFields(Engine::FieldList<Self>& f) {
        Engine::Component::DeclareFields(f);
        f("_original", &RagdollCopier::_original);
    }

    Engine::GameObject* Original() const { return _original.Get(); }
    void SetOriginal(Engine::GameObject* original) { _original = original; }

    // Sphere, box and capsule geometry and physics material, onto colliders
    // of the same kind that this ragdoll already has. False (logged) at the
    // first bone or collider this ragdoll lacks; earlier ones are copied.
    bool CopyColliders();
    bool CopyColliders(Engine::GameObject* /*ignored*/) { return CopyColliders(); }

    // Configurable-joint settings (see RagdollUtility::CopyConfigurableJoint).
    // Character joints are not supported: logged and skipped.
    bool CopyJoints();
    bool CopyJoints(Engine::GameObject* /*ignored*/) { return CopyJoints(); }

private:
    Engine::Ref<Engine::GameObject> _original;
};

}  // namespace Orvet
