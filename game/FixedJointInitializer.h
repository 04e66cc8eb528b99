#pragma once
// Welds another body to this object when the level starts: the body is moved
// to the sync point and a fixed joint ties the two, so they move as one.

#include "engine/core/Ref.h"
#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace Tanglet {

class FixedJointInitializer : public Engine::Component {
    TANGLET_COMPONENT(FixedJointInitializer)
public:
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_syncPoint", &FixedJointInitializer::_syncPoint);
        f("_connectedBody", &FixedJointInitializer::_connectedBody);
    }

    // After the start pose is applied (and for a goal image).
    void Initialize();

    Engine::Transform* SyncPoint() const { return _syncPoint.Get(); }
    Engine::Rigidbody* ConnectedBody() const { return _connectedBody.Get(); }
    void Configure(Engine::Transform* syncPoint, Engine::Rigidbody* connectedBody) {
        _syncPoint = syncPoint;
        _connectedBody = connectedBody;
    }

private:
    Engine::Ref<Engine::Transform> _syncPoint;
    Engine::Ref<Engine::Rigidbody> _connectedBody;
};

}  // namespace Tanglet
