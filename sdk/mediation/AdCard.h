#pragma once
// The full-screen ad the stand-in SDK puts over the game: a backdrop that
// takes every press, the advertiser's card (a press on it is a click), a
// countdown and, after the close delay, a close button in the top-right
// corner. A rewarded ad also shows how much is left to watch for its reward.
// Drawn on the topmost overlay canvas, above the game's own interface.

#include "sdk/mediation/AdCreative.h"
#include "sdk/mediation/MediationTypes.h"

#include "engine/core/Ref.h"

#include <functional>
#include <optional>

namespace Engine {
class GameObject;
namespace UI {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace UI
}  // namespace Engine

namespace Sdk::Mediation {

class AdCard {
public:
    static constexpr int kSortingOrder = 32000;

    struct Handlers {
        std::function<void()> onClick;  // a press on the card
        std::function<void()> onClose;  // the close button
    };

    // closeDelay: seconds until the close button shows; rewardDuration:
    // seconds of watching that earn the reward (rewarded ads only).
    AdCard(AdFormat format, const Advertiser& advertiser, float closeDelay, float rewardDuration, Handlers handlers);
    ~AdCard();  // takes the card off the screen
    AdCard(const AdCard&) = delete;
    AdCard& operator=(const AdCard&) = delete;

    // Seconds of unscaled time since the last call.
    void Advance(float dt);

    AdFormat Format() const { return _format; }
    float Elapsed() const { return _elapsed; }
    bool CloseShown() const { return _closeShown; }
    // A rewarded ad watched for its full duration.
    bool Watched() const { return _format == AdFormat::Rewarded && _elapsed >= _rewardDuration; }

    // Screen rectangles in pixels (origin bottom-left), as last laid out.
    std::optional<Engine::Rect> CloseButtonRect() const;
    Engine::Rect CardRect() const;

private:
    void UpdateCountdown();

    AdFormat _format;
    float _closeDelay;
    float _rewardDuration;
    float _elapsed = 0;
    bool _closeShown = false;
    int _shownSeconds = -1;
    Engine::Ref<Engine::GameObject> _root;
    Engine::Ref<Engine::UI::RectTransform> _card;
    Engine::Ref<Engine::UI::RectTransform> _close;
    Engine::Ref<Engine::UI::Text> _countdown;
    Engine::Ref<Engine::UI::Image> _progress;
    Handlers _handlers;
};

}  // namespace Sdk::Mediation
