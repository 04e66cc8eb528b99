#pragma once
// How a surface is painted, as a shared data asset:
//   {"type": "Material", "shader": "ToonLit", "color": [1, 0.5, 0.6, 1],
//    "texture": "Textures/Goal", "passes": {"SHADOWCASTER": true, "OUTLINE": true},
//    "outlineColor": [0.1, 0.1, 0.1, 1], "outlineWidth": 3, "receiveShadows": true}
// Shader kinds: "ToonLit", "UnlitColor", "UnlitTransparent" (or 0, 1, 2).
// A renderer's own instance is a copy made with the copy constructor.

#include "engine/core/DataAsset.h"
#include "engine/core/Registration.h"
#include "engine/core/Resources.h"
#include "engine/render/EnumField.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture2D.h"
#include "engine/core/ColorTarget.h"

#include <string_view>

namespace Engine {

struct ShaderKindNames {
    static constexpr const char* kNames[] = {"ToonLit", "UnlitColor", "UnlitTransparent"};
};
template <>
struct FieldTraits<ShaderKind> : NamedEnumTraits<ShaderKind, ShaderKindNames> {};

struct MaterialPasses {
    bool shadowCaster = true;  // writes the main light's shadow map
    bool outline = true;       // the toon shader's dark inverted hull

    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        f("SHADOWCASTER", &MaterialPasses::shadowCaster);
        f("OUTLINE", &MaterialPasses::outline);
    }
};

class Material : public DataAsset, public IColorTweenTarget {
    TANGLET_DATA_ASSET(Material)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        DataAsset::DeclareFields(f);
        f("shader", &Material::_shader);
        f("color", &Material::_color);
        f("texture", &Material::_texture);
        f("passes", &Material::_passes);
        f("outlineColor", &Material::_outlineColor);
        f("outlineWidth", &Material::_outlineWidth);
        f("receiveShadows", &Material::_receiveShadows);
    }

    Material() = default;
    explicit Material(ShaderKind shader, const Color& color = Color::White());
    // An instance: every setting of the source, named "<source> (Instance)".
    Material(const Material& source);
    Material& operator=(const Material&) = delete;

    ShaderKind Shader() const { return _shader; }
    void SetShader(ShaderKind shader) { _shader = shader; }
    const Color& GetColor() const { return _color; }
    void SetColor(const Color& color) { _color = color; }
    const std::shared_ptr<Texture2D>& MainTexture() const { return _texture.asset; }
    void SetMainTexture(std::shared_ptr<Texture2D> texture);
    const Color& OutlineColor() const { return _outlineColor; }
    void SetOutlineColor(const Color& c) { _outlineColor = c; }
    float OutlineWidth() const { return _outlineWidth; }  // screen pixels
    void SetOutlineWidth(float pixels) { _outlineWidth = pixels; }
    // Off: no shadow ever shows on this surface (a backdrop far behind what
    // casts, where a shadow would float free of its caster).
    bool ReceiveShadows() const { return _receiveShadows; }
    void SetReceiveShadows(bool on) { _receiveShadows = on; }

    // Pass names: "SHADOWCASTER", "OUTLINE" (any letter case). An unknown
    // name is logged and reads as enabled.
    bool GetShaderPassEnabled(std::string_view pass) const;
    void SetShaderPassEnabled(std::string_view pass, bool enabled);

    // The renderer's per-draw copy, with the texture already resolved.
    DrawMaterial ToDrawMaterial(TextureHandle mainTexture) const;

    Color GetTweenColor() const override { return _color; }
    void SetTweenColor(const Color& color) override { _color = color; }

private:
    ShaderKind _shader = ShaderKind::ToonLit;
    Color _color = Color::White();
    AssetRef<Texture2D> _texture;
    MaterialPasses _passes;
    Color _outlineColor{0.13f, 0.1f, 0.12f, 1.0f};
    float _outlineWidth = 3.0f;
    bool _receiveShadows = true;
};

}  // namespace Engine
