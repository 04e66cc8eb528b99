/*
 * Animates the gem counter with tweens: a count of the number, a burst of gems into the counter
 * and a stream of gems out to a world position. Both gem animations start the same count, which
 * runs from the settled amount and replaces it only when it completes. Points reach the gems
 * through one chain: camera render pixels, then interface pixels, then the gem container's local
 * space, where zero is the end of the burst and the start of the stream. Tween callbacks run after
 * the methods return, so they hold handles and look the object up again before using it.
 */
#include "engine/core/FieldTraits.h"
#include "game/GemDisplay.h"
#include "game/PlayData.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Waits.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/tween/TargetTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTweens.h"

#include <cmath>
#include <memory>
#include <string>

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(GemDisplay)

using Engine::Vector2;
using Engine::Vector3;

void GemDisplay::ShowAmount(int amount) {
    if (Engine::UI::Text* text = _amountText.Get()) text->SetText(std::to_string(amount));
}

// Gives a value from 0 to 1, both ends included. The state must never be zero, since xorshift
// would then return zero forever; SetRandomSeed turns a zero seed into 1 for that reason.
float GemDisplay::Random01() {
    // xorshift32: small, and the same sequence on every platform.
    _random ^= _random << 13;
    _random ^= _random >> 17;
    _random ^= _random << 5;
    // The top 24 bits fit a float exactly, so the largest draw divides to exactly 1.
    return static_cast<float>(_random >> 8) / static_cast<float>((1u << 24) - 1);
}

Vector2 GemDisplay::UiScreenSize() {
    if (const Engine::UI::UiSystem* ui = Engine::UI::UiSystem::Find()) return ui->ScreenSize();
    return {static_cast<float>(Engine::Screen::Width()), static_cast<float>(Engine::Screen::Height())};
}

Vector2 GemDisplay::RenderToUi(Vector2 renderPoint) {
    // Cameras map to the render resolution, the canvases lay out on the
    // interface's screen; the two differ while the render is scaled down.
    const Vector2 render(static_cast<float>(Engine::Screen::Width()), static_cast<float>(Engine::Screen::Height()));
    // A render size of zero would divide by zero below, so the point passes through unscaled.
    if (render.x <= 0 || render.y <= 0) return renderPoint;
    // Scales each axis on its own: with a 540x960 render and a 1080x1920 interface, (270, 480)
    // becomes (540, 960).
    return renderPoint * (UiScreenSize() / render);
}

Vector2 GemDisplay::ContainerPoint(Vector2 screenPoint) const {
    Vector2 local(0.0f);
    if (Engine::UI::RectTransform* container = _gemContainer.Get())
        Engine::UI::RectTransformUtility::ScreenPointToLocalPointInRectangle(*container, screenPoint, local);
    return local;
}

void GemDisplay::Initialise(int gemAmount) {
    _gemAmount = gemAmount;
    ShowAmount(gemAmount);
}

void GemDisplay::PlayNumberAnimation(int gemAmount, float duration, float delay) {
    Engine::TweenManager* tweens = Engine::Tweens::Manager();
    if (!tweens) return;
    // The running value is shared by the getter, setter and update callbacks, which outlive this
    // call.
    auto shown = std::make_shared<float>(static_cast<float>(_gemAmount));
    Engine::Ref<GemDisplay> self = this;
    tweens->To([shown] { return *shown; }, [shown](float v) { *shown = v; }, static_cast<float>(gemAmount), duration)
        .SetDelay(delay)
        .SetLink(GetGameObject().Handle())
        .OnUpdate([self, shown] {
            // The cast drops the fraction, so a count may show one less than the total until
            // completion writes the exact number.
            if (GemDisplay* d = self.Get()) d->ShowAmount(static_cast<int>(*shown));
        })
        .OnComplete([self, gemAmount] {
            if (GemDisplay* d = self.Get()) {
                d->_gemAmount = gemAmount;
                d->ShowAmount(gemAmount);
            }
        });
}

void GemDisplay::PlayRewardAnimation(int gemAmount) {
    Engine::TweenManager* tweens = Engine::Tweens::Manager();
    const Vector2 centre = ContainerPoint(UiScreenSize() * 0.5f);
    const int n = static_cast<int>(_gemTransforms.size());
    for (int i = 0; tweens && i < n; ++i) {
        Engine::UI::RectTransform* gem = _gemTransforms[static_cast<size_t>(i)].Get();
        if (!gem) continue;
        Engine::GameObject& object = gem->GetGameObject();
        Engine::Transform& t = gem->GetTransform();
        object.SetActive(true);
        // Each gem present takes two draws, scale first and distance second. Changing that order
        // or number changes what a fixed seed replays.
        const float s = kBurstMinScale + (kBurstMaxScale - kBurstMinScale) * Random01();
        t.SetLocalScale(Vector3(s));
        t.SetLocalPosition({centre.x, centre.y, 0.0f});
        // Spreads the gems evenly, anticlockwise from straight up: with four gems, index 0 goes up
        // and index 1 goes left.
        const float theta = glm::radians(static_cast<float>(i) * 360.0f / static_cast<float>(n));
        const Vector3 direction(-std::sin(theta), std::cos(theta), 0.0f);
        const float u = Random01();
        // Squaring the draw favours the outer part of the ring: a draw of 0.5 gives 10 + 290 *
        // 0.75 = 227.5 units.
        const float distance = kBurstMinDistance + (kBurstMaxDistance - kBurstMinDistance) * (1.0f - u * u);
        const Vector3 out = Vector3(centre.x, centre.y, 0.0f) + direction * distance;
        Engine::Ref<Engine::GameObject> ref = &object;
        Engine::Sequence sequence = tweens->CreateSequence();
        // Out for 0.3 s, then home for 0.5 s while shrinking to normal size, then hidden. The
        // number starts at 0.5 s, while the gems are on their way in.
        sequence.Append(Engine::Tweens::LocalMove(t, out, kBurstOutSeconds).SetEase(Engine::Ease::OutCubic))
            .Append(Engine::Tweens::LocalMove(t, Vector3(0.0f), kBurstInSeconds).SetEase(Engine::Ease::InQuad))
            .Join(Engine::Tweens::Scale(t, Vector3(1.0f), kBurstInSeconds).SetEase(Engine::Ease::InQuad))
            .AppendCallback([ref] {
                if (Engine::GameObject* g = ref.Get()) g->SetActive(false);
            });
        sequence.SetLink(object.Handle());
    }
    PlayNumberAnimation(gemAmount, kRewardCountSeconds, kRewardCountDelay);
}

Engine::Task GemDisplay::PlayConsumptionAnimation(int gemAmount, Vector3 worldPosition) {
    PlayNumberAnimation(gemAmount, kConsumptionCountSeconds, 0.0f);

    Vector2 target(0.0f);
    if (const Engine::Camera* camera = _camera ? _camera.Get() : Engine::Camera::Main()) {
        const Vector3 screen = camera->WorldToScreenPoint(worldPosition);
        target = ContainerPoint(RenderToUi({screen.x, screen.y}));
    }
    // Flight time grows with distance from the container's origin, so speed is constant: 500 units
    // take 0.2 s.
    const float flight = glm::length(target) * kConsumptionSecondsPerUnit;

    if (Engine::UI::Image* gauge = _tagetGaugeImage.Get()) {
        Engine::GameObject& gaugeObject = gauge->GetGameObject();
        gaugeObject.SetActive(true);
        gauge->GetTransform().SetLocalPosition({target.x, target.y, 0.0f});
        // The alpha is read before it is cleared because it is the value the fade returns to.
        const float alpha = gauge->Alpha();
        gauge->SetAlpha(0.0f);
        Engine::UI::UiTweens::Fade(*gauge, alpha, kGaugeFadeSeconds).SetEase(Engine::Ease::Linear);
        if (Engine::UI::Image* fill = _tagetGaugeFillImage.Get()) {
            fill->SetFillAmount(0.0f);
            Engine::Ref<Engine::GameObject> ref = &gaugeObject;
            // The delay of one flight makes the gauge start filling as the first gem lands.
            Engine::UI::UiTweens::FillAmount(*fill, 1.0f, kGaugeFillSeconds)
                .SetDelay(flight)
                .SetEase(Engine::Ease::Linear)
                .OnComplete([ref] {
                    if (Engine::GameObject* g = ref.Get()) g->SetActive(false);
                });
        }
    }

    const double start = Engine::Time::GameTime();
    const size_t n = _gemTransforms.size();
    for (int k = 0; k < kConsumptionGems && n > 0; ++k) {
        // Launch times are measured from the start, not from the previous launch, so after a slow
        // frame several gems leave together and the stream keeps its length. The last of 22 leaves
        // at 21 * 0.05 = 1.05 s, close to the 1.1 s of the count and the fill.
        while (Engine::Time::GameTime() < start + static_cast<double>(k) * kConsumptionInterval)
            co_await Engine::NextFrame{};
        // The transforms are reused in turn: with 10 of them, launch 10 takes the first again 0.5
        // s after its last start, so a flight has to be shorter than that to finish first.
        Engine::UI::RectTransform* gem = _gemTransforms[static_cast<size_t>(k) % n].Get();
        if (!gem) continue;
        Engine::GameObject& object = gem->GetGameObject();
        object.SetActive(true);
        Engine::Transform& t = gem->GetTransform();
        t.SetLocalPosition(Vector3(0.0f));
        Engine::Ref<Engine::GameObject> ref = &object;
        Engine::Tweens::LocalMove(t, {target.x, target.y, 0.0f}, flight)
            .SetEase(Engine::Ease::Linear)
            .OnComplete([ref] {
                if (Engine::GameObject* g = ref.Get()) g->SetActive(false);
            });
    }
    // The last launch is still in the air here; one more flight time lets it land before the task
    // ends.
    co_await Engine::WaitForSeconds{flight};
}

void GemDisplay::PlayFromMenu() {
    Engine::TweenManager* tweens = Engine::Tweens::Manager();
    if (!tweens) return;
    Engine::Ref<GemDisplay> self = this;
    tweens->DelayedCall(
        0.0f, [self] {
            // The total is worked out when the call runs, from the amount settled at that moment.
            if (GemDisplay* d = self.Get()) d->PlayRewardAnimation(PlayData::GemsAfter(d->_gemAmount, kMenuReward));
        },
        true);
}

}  // namespace Tanglet
