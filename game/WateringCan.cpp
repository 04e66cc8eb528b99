#include "game/WateringCan.h"

#include "engine/core/FieldTraits.h"
namespace Tanglet {

TANGLET_REGISTER_COMPONENT(WateringCan)

void WateringCan::Awake() {
    // Off before the first physics step, which comes ahead of Start.
    SetPouring(false);
}

void WateringCan::Start() {
    // Plays from the start but emits nothing until the can tips.
    if (Engine::ParticleSystem* water = _waterParticle.Get()) water->Play();
}

void WateringCan::Update() {
    const Engine::Transform* spout = _spoutPoint.Get();
    const Engine::Transform* surface = _waterSurfacePoint.Get();
    if (!spout || !surface) return;
    // Strictly below: a can held exactly level does not pour.
    SetPouring(spout->Position().y < surface->Position().y);
}

void WateringCan::SetPouring(bool pouring) {
    _pouring = pouring;
    if (Engine::Collider* collider = _waterCollider.Get()) collider->SetEnabled(pouring);
    if (Engine::ParticleSystem* water = _waterParticle.Get()) water->SetEmissionEnabled(pouring);
}

}  // namespace Tanglet
