/*
 * Looks up both references, moves the connected body to the sync point and then adds a fixed joint
 * to this object.
 */
#include "game/FixedJointInitializer.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/FixedJoint.h"

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(FixedJointInitializer)

void FixedJointInitializer::Initialize() {
    Engine::Rigidbody* body = _connectedBody.Get();
    Engine::Transform* sync = _syncPoint.Get();
    if (!body || !sync) {
        Engine::Log::Error("FixedJointInitializer \"{}\": {} is missing; nothing is welded", Name(),
                           body ? "_syncPoint" : "_connectedBody");
        return;
    }
    // The pose is set before the joint is added, so the joint ties the bodies in their aligned
    // placement.
    body->GetTransform().SetPositionAndRotation(sync->Position(), sync->Rotation());
    GetGameObject().AddComponent<Engine::FixedJoint>().SetConnectedBody(body);
}

}  // namespace Tanglet
