/*
 * Walks the bones of a reference ragdoll and writes collider shapes or joint settings into the
 * component of the same kind at the same path below this object. CollectBones lists the sources,
 * TargetOf finds the receiver, and SharedOf picks the material to hand on. The reference in
 * _original must be set before either copy runs. The two copies do not depend on each other, and
 * neither undoes its work when it stops early.
 */
#include "utilities/Orvet/RagdollCopier.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/SphereCollider.h"
#include "utilities/Orvet/BonePaths.h"
#include "utilities/Orvet/RagdollUtility.h"

namespace Orvet {

using namespace Engine;

TANGLET_REGISTER_COMPONENT(RagdollCopier)

namespace {

// A shared material made at run time has no path to share it by; one loaded
// from the resources is the same instance again when loaded by its path.
std::shared_ptr<PhysicMaterial> SharedOf(const Collider& collider) {
    const PhysicMaterial* material = collider.SharedMaterial();
    // The callers pass a null result on to SetSharedMaterial as well, rather than skipping the
    // call.
    if (!material || material->ResourcePath().empty()) return nullptr;
    return Resources::Load<PhysicMaterial>(material->ResourcePath());
}

// Returns null, after logging which part is absent, if the bone or its component is missing. The
// kind must match: a bone with only a box where the reference has a sphere counts as lacking one.
template <class T>
T* TargetOf(const Transform& root, const std::string& path, const char* operation) {
    Transform* bone = FindBone(root, path);
    if (!bone) {
        Log::Error("{}: \"{}\" has no bone \"{}\"", operation, root.GetGameObject().Name(), path);
        return nullptr;
    }
    T* item = bone->GetGameObject().GetComponent<T>();
    if (!item)
        Log::Error("{}: bone \"{}\" of \"{}\" has no {}", operation, path, root.GetGameObject().Name(),
                   T::StaticType().name);
    return item;
}

}  // namespace

bool RagdollCopier::CopyColliders() {
    GameObject* original = _original.Get();
    if (!original) {
        Log::Error("CopyColliders: \"{}\" has no original ragdoll to copy from", GetGameObject().Name());
        return false;
    }
    const Transform& root = GetTransform();
    // Asking for the base class lets one walk cover all the shapes. It yields one collider per
    // bone and leaves out the root's own.
    for (const auto& [path, source] : CollectBones<Collider>(original->GetTransform())) {
        // A collider that is none of the three kinds is passed over without a log.
        if (auto* sphere = dynamic_cast<const SphereCollider*>(source)) {
            auto* target = TargetOf<SphereCollider>(root, path, "CopyColliders");
            if (!target) return false;
            // Values go over as stored, with no correction for bones of different scale.
            target->SetCenter(sphere->Center());
            target->SetRadius(sphere->Radius());
            target->SetSharedMaterial(SharedOf(*sphere));
        } else if (auto* box = dynamic_cast<const BoxCollider*>(source)) {
            auto* target = TargetOf<BoxCollider>(root, path, "CopyColliders");
            if (!target) return false;
            target->SetCenter(box->Center());
            target->SetSize(box->Size());
            target->SetSharedMaterial(SharedOf(*box));
        } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(source)) {
            auto* target = TargetOf<CapsuleCollider>(root, path, "CopyColliders");
            if (!target) return false;
            target->SetCenter(capsule->Center());
            target->SetRadius(capsule->Radius());
            target->SetHeight(capsule->Height());
            target->SetSharedMaterial(SharedOf(*capsule));
        }
    }
    // An empty list also ends here, so a reference without colliders below its root counts as
    // success.
    return true;
}

bool RagdollCopier::CopyJoints() {
    GameObject* original = _original.Get();
    if (!original) {
        Log::Error("CopyJoints: \"{}\" has no original ragdoll to copy from", GetGameObject().Name());
        return false;
    }
    const Transform& root = GetTransform();
    for (const auto& [path, source] : CollectBones<Joint>(original->GetTransform())) {
        if (auto* configurable = dynamic_cast<const ConfigurableJoint*>(source)) {
            auto* target = TargetOf<ConfigurableJoint>(root, path, "CopyJoints");
            if (!target) return false;
            RagdollUtility::CopyConfigurableJoint(*configurable, *target);
        } else if (dynamic_cast<const CharacterJoint*>(source)) {
            // The loop goes on after this message, so the result can be true although character
            // joints were left out.
            Log::Error(
                "CopyJoints: character joints are not supported (bone \"{}\"); convert them to "
                "configurable joints first",
                path);
        }
    }
    return true;
}

}  // namespace Orvet
