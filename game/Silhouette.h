#pragma once
// The goal image inside a studio: a unit quad in the silhouette plane that is
// moved and scaled onto the world rectangle the goal pose covers, and a second
// quad with the same image for a flash. Both paint with the material
// setting's silhouette material through their own instances, so their colours
// and alphas can part ways.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/tween/TweenHandle.h"

#include <memory>
#include <optional>

namespace Tanglet {

class Silhouette : public Engine::Component {
    TANGLET_COMPONENT(Silhouette)
public:
    static constexpr float kBlinkSeconds = 1.5f;      // one way of the endless blink
    static constexpr float kStopBlinkSeconds = 1.0f;  // back to the first blink colour
    static constexpr float kEffectSeconds = 0.8f;
    static constexpr float kEffectGrowth = 1.5f;
    static constexpr float kEffectStartAlpha = 0.7f;

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_silhouetteRenderer", &Silhouette::_silhouetteRenderer);
        f("_effectRenderer", &Silhouette::_effectRenderer);
        f("_blinkColor1", &Silhouette::_blinkColor1);
        f("_blinkColor2", &Silhouette::_blinkColor2);
    }

    // Both quads hidden and painted with the setting's silhouette material.
    void Initialize();
    // The image over the world rectangle (x, y, width, height) of the
    // silhouette plane: the silhouette quad shows it, the effect quad waits.
    // A rectangle that reaches below the floor line is raised to stand on
    // it: the floor in front of the wall would hide its lower part.
    void Show(std::shared_ptr<Engine::Texture2D> texture, const Engine::Rect& rect);
    // Where the studio's floor meets the silhouette plane, in the quads'
    // parent space (the studio sets it; none: nothing hides the quads).
    void SetFloorLine(std::optional<float> y) { _floorLine = y; }
    std::optional<float> FloorLine() const { return _floorLine; }
    void Hide();
    // An endless yoyo between the two blink colours, restarted from the first.
    void StartBlink();
    // Eases back to the first blink colour; nothing without a blink.
    void StopBlink();
    // One flash: the effect quad grows by half and fades out, then hides.
    void PlayEffect();

    Engine::MeshRenderer* SilhouetteRenderer() const { return _silhouetteRenderer.Get(); }
    Engine::MeshRenderer* EffectRenderer() const { return _effectRenderer.Get(); }
    const Engine::TweenHandle& BlinkTweener() const { return _blinkTweener; }
    const Engine::Color& BlinkColor1() const { return _blinkColor1; }
    const Engine::Color& BlinkColor2() const { return _blinkColor2; }

private:
    Engine::Ref<Engine::MeshRenderer> _silhouetteRenderer;
    Engine::Ref<Engine::MeshRenderer> _effectRenderer;
    Engine::Color _blinkColor1{0.55f, 0.42f, 0.62f, 0.4f};
    Engine::Color _blinkColor2{0.85f, 0.6f, 0.9f, 0.75f};
    Engine::TweenHandle _blinkTweener;
    std::optional<float> _floorLine;
};

}  // namespace Tanglet
