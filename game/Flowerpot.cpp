/*
 * Adds up frame time during trigger contact with water and, once the sum reaches the threshold,
 * plays the effect and raises the flower.
 */
#include "game/Flowerpot.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/TargetTweens.h"

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(Flowerpot)

void Flowerpot::OnTriggerStay(Engine::Component& otherCollider) {
    if (Bloomed() || otherCollider.GetGameObject().Name() != kWaterName) return;
    _growth += Engine::Time::DeltaTime();
    // Bloomed() was false on entry, so this holds just once: 0.99 s of growth plus a 0.02 s frame
    // gives 1.01 s.
    if (Bloomed()) Bloom();
}

void Flowerpot::Bloom() {
    if (Engine::ParticleSystem* effect = _bloomEffect.Get()) effect->Play();
    Engine::Transform* flower = _flower.Get();
    const Engine::Transform* growthPoint = _growthPoint.Get();
    if (!flower || !growthPoint) return;
    Engine::Tweens::LocalMoveY(*flower, growthPoint->LocalPosition().y, kGrowSeconds)
        .SetEase(Engine::Ease::OutBack)
        .SetLink(GetGameObject().Handle());
}

}  // namespace Tanglet
