/*
 * Start keeps the object's local position as the centre; each Update advances the angle by frame
 * time, so the speed does not depend on the frame rate.
 */
#include "apps/tanglet/DemoOrbit.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <cmath>

namespace Tanglet::Demo {

TANGLET_REGISTER_COMPONENT(DemoOrbit)

void DemoOrbit::Start() { _centre = GetTransform().LocalPosition(); }

void DemoOrbit::Update() {
    _angle += _degreesPerSecond * Engine::Time::DeltaTime();
    const float a = _angle * Engine::Math::Deg2Rad;
    GetTransform().SetLocalPosition(_centre + Engine::Vector3(std::cos(a), std::sin(a), 0.0f) * _radius);
}

}  // namespace Tanglet::Demo
