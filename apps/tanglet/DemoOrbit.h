#pragma once
// Moves its object round a circle in the xy plane about where it started,
// so that the demo scene has something that leaves a trail.

#include "engine/core/Component.h"
#include "engine/core/Registration.h"

namespace Tanglet::Demo {

class DemoOrbit : public Engine::Component {
    TANGLET_COMPONENT(DemoOrbit)
public:
    template <class Self>
    static void DeclareFields(Engine::FieldList<Self>& f) {
        Engine::Component::DeclareFields(f);
        f("radius", &DemoOrbit::_radius);
        f("degreesPerSecond", &DemoOrbit::_degreesPerSecond);
    }

protected:
    void Start() override;
    void Update() override;

private:
    float _radius = 0.5f;  // world units
    float _degreesPerSecond = 180.0f;
    Engine::Vector3 _centre{0.0f};
    float _angle = 0;  // degrees
};

}  // namespace Tanglet::Demo
