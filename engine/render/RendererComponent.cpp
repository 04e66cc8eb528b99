/*
 * Picks the material a renderer draws with, the private instance before the shared one before the
 * default, and registers the component with the render system while it is enabled.
 */
#include "engine/render/RendererComponent.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

const Material& RendererComponent::DefaultMaterial() {
    // Allocated once and never deleted, so references to it stay valid even during static
    // destruction at exit.
    static const Material* material = [] {
        auto* m = new Material(ShaderKind::ToonLit, Color::White());
        m->SetName("Default-Material");
        return m;
    }();
    return *material;
}

void RendererComponent::SetSharedMaterial(std::shared_ptr<Material> material) {
    _sharedMaterial = AssetRef<Material>(std::move(material));
    _instance.reset();
}

Material& RendererComponent::GetMaterial() {
    if (!_instance) {
        // Copying even the default keeps a tween on one renderer from recolouring others.
        const Material& source = _sharedMaterial ? *_sharedMaterial.asset : DefaultMaterial();
        _instance = std::make_shared<Material>(source);
    }
    return *_instance;
}

const Material& RendererComponent::ActiveMaterial() const {
    if (_instance) return *_instance;
    return _sharedMaterial ? *_sharedMaterial.asset : DefaultMaterial();
}

ObjectHandle RendererComponent::TweenLink() const { return GetGameObject().Handle(); }

void RendererComponent::OnEnable() { RenderSystem::Current().Register(*this); }
void RendererComponent::OnDisable() { RenderSystem::Current().Unregister(*this); }

}  // namespace Engine
