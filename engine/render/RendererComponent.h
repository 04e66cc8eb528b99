#pragma once
// The base of every component that draws (mesh, skinned, line, trail,
// particles): the shared material, the per-renderer instance made on first
// access, world bounds and the shadow-casting switch. A renderer takes part
// in frames while it is enabled and its object active; the camera decides by
// the object's layer whether it draws it.

#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/core/Resources.h"
#include "engine/render/EnumField.h"
#include "engine/render/Material.h"
#include "engine/core/ColorTarget.h"

#include <memory>

namespace Engine {

class RenderCollector;

enum class ShadowCastingMode : int32_t { Off = 0,
                                         On = 1 };
struct ShadowCastingModeNames {
    static constexpr const char* kNames[] = {"Off", "On"};
};
template <>
struct FieldTraits<ShadowCastingMode> : NamedEnumTraits<ShadowCastingMode, ShadowCastingModeNames> {};

class RendererComponent : public Component, public IColorTweenTarget {
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("sharedMaterial", &RendererComponent::_sharedMaterial);
        f("shadowCastingMode", &RendererComponent::_shadowCastingMode);
    }

    // The material shared with other renderers; null paints with the default
    // (white toon) material.
    std::shared_ptr<Material> SharedMaterial() const { return _sharedMaterial.asset; }
    // Also drops this renderer's instance, so the new material shows.
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own material: a copy of the shared one made on the
    // first call and kept (later changes to the shared one do not reach it).
    Material& GetMaterial();
    bool HasMaterialInstance() const { return _instance != nullptr; }
    // What draws: the instance when there is one, else the shared material.
    const Material& ActiveMaterial() const;

    ShadowCastingMode GetShadowCastingMode() const { return _shadowCastingMode; }
    void SetShadowCastingMode(ShadowCastingMode mode) { _shadowCastingMode = mode; }
    bool CastsShadows() const { return _shadowCastingMode != ShadowCastingMode::Off; }

    // World axis-aligned bounds of what this renderer draws now.
    virtual Bounds GetBounds() const = 0;
    // Appends this renderer's draw data to the frame being built.
    virtual void Collect(RenderCollector& collector) = 0;

    // Colour tweens act on the renderer's own material instance.
    Color GetTweenColor() const override { return ActiveMaterial().GetColor(); }
    void SetTweenColor(const Color& color) override { GetMaterial().SetColor(color); }
    ObjectHandle TweenLink() const override;

    static const Material& DefaultMaterial();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    AssetRef<Material> _sharedMaterial;
    ShadowCastingMode _shadowCastingMode = ShadowCastingMode::On;
    std::shared_ptr<Material> _instance;
};

}  // namespace Engine
