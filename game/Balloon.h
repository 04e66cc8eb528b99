#pragma once
// A prop that pulls upward: every physics step it accelerates its body up,
// unless the body sleeps (a resting balloon stays put until something wakes it).

#include "engine/core/Ref.h"
#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/physics/Rigidbody.h"

namespace Tanglet {

class Balloon : public Engine::Component {
    TANGLET_COMPONENT(Balloon)
public:
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_rigidbody", &Balloon::_rigidbody);
        f("_force", &Balloon::_force);
    }

    Engine::Rigidbody* GetRigidbody() const { return _rigidbody.Get(); }
    float Force() const { return _force; }
    void Configure(Engine::Rigidbody* body, float force) {
        _rigidbody = body;
        _force = force;
    }

protected:
    void FixedUpdate() override;

private:
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    float _force = 0.0f;  // upward acceleration, world units per second squared
};

}  // namespace Tanglet
