#include "game/Balloon.h"

#include "engine/core/FieldTraits.h"
namespace Tanglet {

TANGLET_REGISTER_COMPONENT(Balloon)

void Balloon::FixedUpdate() {
    Engine::Rigidbody* body = _rigidbody.Get();
    // Pushing a sleeping body would wake it: it must wait for something else.
    if (!body || body->IsSleeping()) return;
    body->AddForce(Engine::Vector3(0.0f, _force, 0.0f), Engine::ForceMode::Acceleration);
}

}  // namespace Tanglet
