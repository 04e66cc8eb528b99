#pragma once
// The gem counter of the interface and its three animations: the number
// counting to a new total, the reward burst (a ring of gems from the screen
// centre into the counter) and the consumption stream (gems from the counter
// to a point on screen, where a target gauge fills). The display only shows
// amounts; whoever changes the stored amount saves it first and passes the
// new total.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/core/Task.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <vector>

namespace Tanglet {

class GemDisplay : public Engine::Component {
    TANGLET_COMPONENT(GemDisplay)
public:
    // Reward burst, canvas units and seconds.
    static constexpr float kBurstMinScale = 1.5f;
    static constexpr float kBurstMaxScale = 2.0f;
    static constexpr float kBurstMinDistance = 10.0f;
    static constexpr float kBurstMaxDistance = 300.0f;
    static constexpr float kBurstOutSeconds = 0.3f;
    static constexpr float kBurstInSeconds = 0.5f;
    static constexpr float kRewardCountSeconds = 0.5f;
    static constexpr float kRewardCountDelay = 0.5f;
    // Consumption stream.
    static constexpr int kConsumptionGems = 22;
    static constexpr float kConsumptionInterval = 0.05f;          // seconds between launches
    static constexpr float kConsumptionSecondsPerUnit = 0.0004f;  // flight time per canvas unit
    static constexpr float kConsumptionCountSeconds = 1.1f;
    static constexpr float kGaugeFadeSeconds = 0.1f;
    static constexpr float kGaugeFillSeconds = 1.1f;
    static constexpr int kMenuReward = 50;

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_amountText", &GemDisplay::_amountText);
        f("_gemContainer", &GemDisplay::_gemContainer);
        f("_gemTransforms", &GemDisplay::_gemTransforms);
        f("_tagetGaugeImage", &GemDisplay::_tagetGaugeImage);
        f("_tagetGaugeFillImage", &GemDisplay::_tagetGaugeFillImage);
    }

    // Shows this amount at once and takes it as settled.
    void Initialise(int gemAmount);
    // The burst into the counter while the number counts up to the new total.
    void PlayRewardAnimation(int gemAmount);
    // Frame task: gems stream from the counter to the screen point of a world
    // position while the number counts down; ends when the last gem arrives.
    Engine::Task PlayConsumptionAnimation(int gemAmount, Engine::Vector3 worldPosition);
    // Counts the shown number from the settled amount to gemAmount after delay.
    void PlayNumberAnimation(int gemAmount, float duration, float delay);
    // A reward of 50 on top of the settled amount (developer menus).
    void PlayFromMenu();

    int GemAmount() const { return _gemAmount; }
    Engine::UI::Text* AmountText() const { return _amountText.Get(); }
    Engine::UI::RectTransform* GemContainer() const { return _gemContainer.Get(); }
    const std::vector<Engine::Ref<Engine::UI::RectTransform>>& GemTransforms() const { return _gemTransforms; }
    // The burst's random draws come from here; a fixed seed replays a run.
    void SetRandomSeed(uint32_t seed) { _random = seed ? seed : 1u; }
    // The camera that puts consumption targets on screen (a scene with its
    // own view); the main camera while none is set.
    void SetCamera(Engine::Camera* camera) { _camera = camera; }

private:
    void ShowAmount(int amount);
    float Random01();
    // The local point of the gem container under a point of the interface's
    // screen (pixels).
    Engine::Vector2 ContainerPoint(Engine::Vector2 screenPoint) const;
    // The interface's screen size, and a point of the render resolution (as
    // cameras map) on it.
    static Engine::Vector2 UiScreenSize();
    static Engine::Vector2 RenderToUi(Engine::Vector2 renderPoint);

    Engine::Ref<Engine::UI::Text> _amountText;
    Engine::Ref<Engine::UI::RectTransform> _gemContainer;
    std::vector<Engine::Ref<Engine::UI::RectTransform>> _gemTransforms;
    Engine::Ref<Engine::UI::Image> _tagetGaugeImage;
    Engine::Ref<Engine::UI::Image> _tagetGaugeFillImage;
    Engine::Ref<Engine::Camera> _camera;
    int _gemAmount = 0;
    uint32_t _random = 0x2545F491u;
};

}  // namespace Tanglet
