#pragma once
// Tweens of UI values on the runtime's TweenManager: a graphic's colour or
// alpha, a canvas group's alpha, an image's fill amount. Each is linked to
// the element's object (destroying it kills the tween) and targets the
// component (TweenManager::KillTarget(&component) stops its tweens).

#include "engine/tween/TweenHandle.h"

namespace Engine::UI {

class CanvasGroup;
class Graphic;
class Image;

namespace UiTweens {

TweenHandle Color(Graphic& graphic, const Engine::Color& end, float duration);
TweenHandle Fade(Graphic& graphic, float endAlpha, float duration);
TweenHandle Fade(CanvasGroup& group, float endAlpha, float duration);
TweenHandle FillAmount(Image& image, float endAmount, float duration);

}  // namespace UiTweens
}  // namespace Engine::UI
