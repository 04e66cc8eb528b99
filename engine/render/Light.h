#pragma once
// The main directional light: it shines along its object's forward axis.
// The first enabled light lights the frame; without one a default light from
// the upper left front is used.

#include "engine/core/StoredEnum.h"
#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/render/RenderFrame.h"

namespace Engine {

enum class LightType : int32_t { Directional = 0 };
TANGLET_STORED_ENUM(LightType, Directional)

class Light : public Component {
    TANGLET_COMPONENT(Light)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("lightType", &Light::_type);  // "type" names the component in files
        f("color", &Light::_color);
        f("intensity", &Light::_intensity);
        f("shadows", &Light::_shadows);
        f("shadowStrength", &Light::_shadowStrength);
        f("ambientColor", &Light::_ambient);
    }

    LightType GetLightType() const { return _type; }
    const Color& GetColor() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    float Intensity() const { return _intensity; }
    void SetIntensity(float i) { _intensity = i; }
    bool Shadows() const { return _shadows; }
    void SetShadows(bool on) { _shadows = on; }
    float ShadowStrength() const { return _shadowStrength; }
    void SetShadowStrength(float s) { _shadowStrength = s; }
    const Color& AmbientColor() const { return _ambient; }
    void SetAmbientColor(const Color& c) { _ambient = c; }

    DirectionalLight ToDirectionalLight() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    LightType _type = LightType::Directional;
    Color _color = Color::White();
    float _intensity = 1.0f;
    bool _shadows = true;
    float _shadowStrength = 0.6f;
    Color _ambient{0.66f, 0.65f, 0.72f, 1.0f};
};

}  // namespace Engine
