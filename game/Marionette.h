#pragma once
// The puppet's root: dresses the puppet in the current material setting.

#include "engine/core/Ref.h"
#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace Tanglet {

class Marionette : public Engine::Component {
    TANGLET_COMPONENT(Marionette)
public:
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_surfaceRenderer", &Marionette::_surfaceRenderer);
        f("_jointRenderer", &Marionette::_jointRenderer);
    }

    // Paints the surface and the joints with the setting's shared materials,
    // so every puppet of one setting looks alike.
    void Initialize();

    Engine::SkinnedMeshRenderer* SurfaceRenderer() const { return _surfaceRenderer.Get(); }
    Engine::SkinnedMeshRenderer* JointRenderer() const { return _jointRenderer.Get(); }
    void SetRenderers(Engine::SkinnedMeshRenderer* surface, Engine::SkinnedMeshRenderer* joints) {
        _surfaceRenderer = surface;
        _jointRenderer = joints;
    }

private:
    Engine::Ref<Engine::SkinnedMeshRenderer> _surfaceRenderer;
    Engine::Ref<Engine::SkinnedMeshRenderer> _jointRenderer;
};

}  // namespace Tanglet
