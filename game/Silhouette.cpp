/*
 * Places a goal image in a studio on two quads that share one rectangle, and animates their colour
 * and scale. Initialize comes first: it hides both quads and gives them the shared silhouette
 * material. Show then writes texture, position and scale to both quads but reveals only the first,
 * while PlayEffect reveals the second and lets it grow and fade. The blink runs on the first quad
 * through one tween handle, shared by StartBlink and StopBlink. Either renderer may be unset, and
 * the code then does without that quad.
 */
#include "engine/core/FieldTraits.h"
#include "game/Silhouette.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TargetTweens.h"
#include "game/ABTestParameters.h"
#include "game/MaterialSetting.h"

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(Silhouette)

using Engine::Vector3;

void Silhouette::Initialize() {
    const auto& setting = ABTestParameters::MaterialSetting();
    if (!setting) Engine::Log::Warning("Silhouette on \"{}\": no material setting; the quads keep their material", Name());
    for (Engine::MeshRenderer* renderer : {_silhouetteRenderer.Get(), _effectRenderer.Get()}) {
        if (!renderer) continue;
        renderer->SetEnabled(false);
        if (setting) renderer->SetSharedMaterial(setting->silhouette.asset);
    }
}

void Silhouette::Show(std::shared_ptr<Engine::Texture2D> texture, const Engine::Rect& rect) {
    // The goal pose stands on the floor, in front of the wall: seen from the
    // camera its feet reach below the floor line on the wall, where the
    // floor covers them.
    const float bottom = _floorLine && rect.y < *_floorLine ? *_floorLine : rect.y;
    // Raising moves the whole image and keeps its height, so nothing is cropped: with rect.y -0.5,
    // height 2 and a floor line at 0.25, the centre goes to y 1.25 instead of 0.5.
    const Vector3 centre(rect.x + rect.width * 0.5f, bottom + rect.height * 0.5f, 0.0f);
    const Vector3 size(rect.width, rect.height, 1.0f);
    for (Engine::MeshRenderer* renderer : {_silhouetteRenderer.Get(), _effectRenderer.Get()}) {
        if (!renderer) continue;
        Engine::Transform& t = renderer->GetTransform();
        t.SetLocalPosition(centre);
        t.SetLocalScale(size);
        renderer->GetMaterial().SetMainTexture(texture);
    }
    if (_silhouetteRenderer) _silhouetteRenderer->SetEnabled(true);
    if (_effectRenderer) _effectRenderer->SetEnabled(false);
}

void Silhouette::Hide() {
    // The image goes with it: a studio that has slid away would otherwise
    // hold the last level's goal image until it shows the next one.
    for (Engine::MeshRenderer* renderer : {_silhouetteRenderer.Get(), _effectRenderer.Get()}) {
        if (!renderer) continue;
        renderer->SetEnabled(false);
        if (!renderer->HasMaterialInstance()) continue;
        // The instance falls back to the shared material's own texture, which releases the goal
        // image without touching the shared material.
        const std::shared_ptr<Engine::Material> shared = renderer->SharedMaterial();
        renderer->GetMaterial().SetMainTexture(shared ? shared->MainTexture() : nullptr);
    }
}

void Silhouette::StartBlink() {
    // A running blink or an ease back from StopBlink must end first, or two tweens would write the
    // same colour.
    _blinkTweener.Kill();
    Engine::MeshRenderer* renderer = _silhouetteRenderer.Get();
    if (!renderer) return;
    renderer->GetMaterial().SetColor(_blinkColor1);
    _blinkTweener = Engine::Tweens::ColorTo(*renderer, _blinkColor2, kBlinkSeconds)
                        .SetEase(Engine::Ease::InOutQuad)
                        .SetLoops(-1, Engine::LoopType::Yoyo);
}

void Silhouette::StopBlink() {
    // The ease back below is kept in the same handle, so a second call during it restarts the ease
    // from the colour reached so far.
    if (!_blinkTweener.IsActive()) return;
    _blinkTweener.Kill();
    Engine::MeshRenderer* renderer = _silhouetteRenderer.Get();
    if (!renderer) return;
    _blinkTweener = Engine::Tweens::ColorTo(*renderer, _blinkColor1, kStopBlinkSeconds)
                        .SetEase(Engine::Ease::InOutQuad)
                        .OnComplete([this] { _blinkTweener = {}; });
}

void Silhouette::PlayEffect() {
    Engine::MeshRenderer* renderer = _effectRenderer.Get();
    if (!renderer) return;
    renderer->SetEnabled(true);
    Engine::Transform& t = renderer->GetTransform();
    // Growth starts from the scale the quad has now, which Show sets to the rectangle: 2 by 3
    // grows to 3 by 4.5.
    const Vector3 scale = t.LocalScale();
    Engine::Tweens::Scale(t, {scale.x * kEffectGrowth, scale.y * kEffectGrowth, 1.0f}, kEffectSeconds)
        .SetEase(Engine::Ease::OutCubic);
    Engine::Material& material = renderer->GetMaterial();
    Engine::Color color = material.GetColor();
    // Only the alpha is reset; the fade below runs from it to 0, and an earlier flash has left it
    // at 0.
    color.a = kEffectStartAlpha;
    material.SetColor(color);
    // The callback holds a Ref and tests it, since the renderer may be gone when the fade ends.
    Engine::Ref<Engine::MeshRenderer> effect = renderer;
    Engine::Tweens::Fade(*renderer, 0.0f, kEffectSeconds)
        .SetEase(Engine::Ease::OutQuad)
        .OnComplete([effect] {
            if (Engine::MeshRenderer* r = effect.Get()) r->SetEnabled(false);
        });
}

}  // namespace Tanglet
