/*
 * Copies the component's settings into a plain DirectionalLight, reading the direction from the
 * transform at the time of the call, and keeps the light registered with the current RenderSystem
 * from OnEnable until OnDisable.
 */
#include "engine/render/Light.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

TANGLET_REGISTER_COMPONENT(Light)

DirectionalLight Light::ToDirectionalLight() const {
    DirectionalLight d;
    d.direction = GetTransform().Forward();
    d.color = _color;
    d.intensity = _intensity;
    d.ambient = _ambient;
    d.shadows = _shadows;
    d.shadowStrength = _shadowStrength;
    return d;
}

void Light::OnEnable() { RenderSystem::Current().Register(*this); }
void Light::OnDisable() { RenderSystem::Current().Unregister(*this); }

}  // namespace Engine
