/*
 * Holds the settings of a surface and flattens them into the DrawMaterial used for a draw, with
 * the texture handle supplied by the caller. Passes are switched by name, and both the getter and
 * the setter find the flag through PassFlag, so they accept the same names.
 */
#include "engine/render/Material.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"

#include <strings.h>

namespace Engine {

TANGLET_REGISTER_DATA_ASSET(Material)

namespace {

bool* PassFlag(MaterialPasses& passes, std::string_view name) {
    // strcasecmp needs a terminated string, which a string_view does not promise.
    const std::string n(name);
    if (strcasecmp(n.c_str(), "SHADOWCASTER") == 0) return &passes.shadowCaster;
    if (strcasecmp(n.c_str(), "OUTLINE") == 0) return &passes.outline;
    return nullptr;
}

}  // namespace

Material::Material(ShaderKind shader, const Color& color) : _shader(shader), _color(color) {}

Material::Material(const Material& source)
    : DataAsset(),
      IColorTweenTarget(),
      _shader(source._shader),
      _color(source._color),
      _texture(source._texture),
      _passes(source._passes),
      _outlineColor(source._outlineColor),
      _outlineWidth(source._outlineWidth) {
    // The DataAsset base is default-constructed, so the name has to be set here. The suffix adds
    // up: a copy of "Goal (Instance)" is "Goal (Instance) (Instance)".
    SetName(source.Name() + " (Instance)");
}

void Material::SetMainTexture(std::shared_ptr<Texture2D> texture) { _texture = AssetRef<Texture2D>(std::move(texture)); }

bool Material::GetShaderPassEnabled(std::string_view pass) const {
    // The const_cast only lets both callers share PassFlag; the flag is read, not written.
    if (bool* flag = PassFlag(const_cast<MaterialPasses&>(_passes), pass)) return *flag;
    Log::Warning("Material \"{}\": no shader pass named \"{}\"", Name(), pass);
    return true;
}

void Material::SetShaderPassEnabled(std::string_view pass, bool enabled) {
    if (bool* flag = PassFlag(_passes, pass)) {
        *flag = enabled;
        return;
    }
    Log::Warning("Material \"{}\": no shader pass named \"{}\"; nothing changed", Name(), pass);
}

DrawMaterial Material::ToDrawMaterial(TextureHandle mainTexture) const {
    DrawMaterial m;
    m.shader = _shader;
    m.color = _color;
    m.mainTexture = mainTexture;
    m.shadowCasterPass = _passes.shadowCaster;
    m.outlinePass = _passes.outline;
    m.outlineColor = _outlineColor;
    m.outlineWidth = _outlineWidth;
    return m;
}

}  // namespace Engine
