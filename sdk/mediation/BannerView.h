#pragma once
// The banner as the stand-in SDK draws it: a strip across the bottom of the
// screen in the banner's background colour with the advertiser's 320 x 50
// creative in its centre (at 3 canvas units per point), standing on the
// lower edge of the screen's safe area. Pressing the
// creative is a click. Sits below full-screen ads and above the game.

#include "sdk/mediation/AdCreative.h"

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <functional>

namespace Engine {
class GameObject;
namespace UI {
class Image;
class RectTransform;
class Text;
}  // namespace UI
}  // namespace Engine

namespace Sdk::Mediation {

class BannerView {
public:
    static constexpr int kSortingOrder = 31000;
    static constexpr float kHeight = 150;  // canvas units

    explicit BannerView(std::function<void()> onClick);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void SetBackgroundColor(const Engine::Color& color);
    void SetAdvertiser(const Advertiser& advertiser);
    void SetVisible(bool visible);
    bool Visible() const;
    // The strip's screen rectangle in pixels.
    Engine::Rect ScreenRect() const;

private:
    void FitToSafeArea();

    Engine::Ref<Engine::GameObject> _root;
    Engine::Ref<Engine::UI::RectTransform> _strip;
    Engine::Ref<Engine::UI::Image> _background;
    Engine::Ref<Engine::UI::Image> _creative;
    Engine::Ref<Engine::UI::Text> _name;
    Engine::Ref<Engine::UI::Text> _tagline;
    Engine::Ref<Engine::UI::Image> _mark;
    std::function<void()> _onClick;
};

}  // namespace Sdk::Mediation
