#pragma once
// A pot whose flower grows while water stays in its trigger: after 1 s of
// watering in all (in any number of spells) the flower blooms, once.
// Water is recognized by the name "WaterArea" of the collider's object.

#include "engine/core/Ref.h"
#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"

namespace Tanglet {

class Flowerpot : public Engine::Component {
    TANGLET_COMPONENT(Flowerpot)
public:
    static constexpr const char* kWaterName = "WaterArea";
    static constexpr float kBloomSeconds = 1.0f;  // of watering
    static constexpr float kGrowSeconds = 0.4f;   // the flower's rise

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_flower", &Flowerpot::_flower);
        f("_growthPoint", &Flowerpot::_growthPoint);
        f("_bloomEffect", &Flowerpot::_bloomEffect);
    }

    // Seconds of watering so far; 1 or more once bloomed.
    float Growth() const { return _growth; }
    bool Bloomed() const { return _growth >= kBloomSeconds; }
    void Configure(Engine::Transform* flower, Engine::Transform* growthPoint, Engine::ParticleSystem* bloomEffect) {
        _flower = flower;
        _growthPoint = growthPoint;
        _bloomEffect = bloomEffect;
    }

    void OnTriggerStay(Engine::Component& otherCollider) override;

private:
    void Bloom();

    Engine::Ref<Engine::Transform> _flower;
    Engine::Ref<Engine::Transform> _growthPoint;
    Engine::Ref<Engine::ParticleSystem> _bloomEffect;
    float _growth = 0.0f;
};

}  // namespace Tanglet
