#pragma once
// A can that pours while it is tipped: whenever its spout is lower than the
// water surface inside, the stream shows and its trigger volume is on.

#include "engine/core/Ref.h"
#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"

namespace Tanglet {

class WateringCan : public Engine::Component {
    TANGLET_COMPONENT(WateringCan)
public:
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_waterParticle", &WateringCan::_waterParticle);
        f("_spoutPoint", &WateringCan::_spoutPoint);
        f("_waterSurfacePoint", &WateringCan::_waterSurfacePoint);
        f("_waterCollider", &WateringCan::_waterCollider);
    }

    // Whether the latest update found the spout below the water surface.
    bool Pouring() const { return _pouring; }
    void Configure(Engine::ParticleSystem* waterParticle, Engine::Transform* spoutPoint,
                   Engine::Transform* waterSurfacePoint, Engine::Collider* waterCollider) {
        _waterParticle = waterParticle;
        _spoutPoint = spoutPoint;
        _waterSurfacePoint = waterSurfacePoint;
        _waterCollider = waterCollider;
    }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void SetPouring(bool pouring);

    Engine::Ref<Engine::ParticleSystem> _waterParticle;
    Engine::Ref<Engine::Transform> _spoutPoint;
    Engine::Ref<Engine::Transform> _waterSurfacePoint;
    Engine::Ref<Engine::Collider> _waterCollider;
    bool _pouring = false;
};

}  // namespace Tanglet
